/*
 * Gathers the facts that let a report stand on its own and lays them out as a table.
 * MakeReportContext reads the clock once, collects dates and versions for each summary, and
 * compares the cost weights with the catalogue beside the program. ContextTable then only formats
 * that context, with one column per file, and reads neither files nor clock.
 */
#include "report/report_context.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/korval_global.h"
#include "common/platform.h"
#include "lookup/index_meta.h"
#include "lookup/read_mp_index.h"

namespace korval {

namespace {

// The catalogue column that holds a group's cost weight.
constexpr std::int32_t kCostWeightColumn = 8;
constexpr const char* kCatalogueFile = "drg.inx";

// A number for ordering dates, not for counting days: 400 exceeds the length of a year, so 31
// December 2011 (804764) still sorts before 1 January 2012 (804800).
std::int64_t DaysOf(const std::tm& t) { return (t.tm_year + 1900) * 400LL + t.tm_yday; }

// `t` as local time: "2011-03-01 14:05 +01:00", or with `iso` "2011-03-01T14:05:09+01:00".
std::string LocalTime(std::time_t t, bool iso) {
  std::tm local{}, utc{};
  // Each result is copied at once because localtime and gmtime may share one static buffer.
  if (const std::tm* p = std::localtime(&t)) local = *p;
  if (const std::tm* p = std::gmtime(&t)) utc = *p;
  // The offset from UTC: the two clock readings of one moment, a day apart at most.
  long minutes = (local.tm_hour - utc.tm_hour) * 60L + (local.tm_min - utc.tm_min);
  // Corrects for midnight between the two readings: 00:30 local against 23:30 UTC the day before
  // gives -1380 minutes, and adding 1440 yields 60, shown as "+01:00".
  if (DaysOf(local) != DaysOf(utc)) minutes += DaysOf(local) > DaysOf(utc) ? 1440 : -1440;
  char zone[16];
  long m = minutes < 0 ? -minutes : minutes;
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", minutes < 0 ? '-' : '+', m / 60, m % 60);
  char text[64];
  std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M", &local);
  return std::string(text) + (iso ? "" : " ") + zone;
}

std::time_t ReportTime() {
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    long long seconds = std::strtoll(fixed, &end, 10);
    // The whole value must be a number of at least 0; an empty or partly numeric setting falls
    // through to the clock.
    if (end != fixed && *end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

std::string Modified(const std::string& path, bool iso) {
  std::error_code ec;
  auto when = std::filesystem::last_write_time(path, ec);
  // A date that cannot be read is no error for the report: the empty text becomes "-" in the
  // table.
  if (ec) return {};
  auto system = std::chrono::file_clock::to_sys(when);
  return LocalTime(std::chrono::system_clock::to_time_t(
                       std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)),
                   iso);
}

std::vector<std::string> Names(const std::vector<std::pair<std::string, std::int64_t>>& counts) {
  std::vector<std::string> names;
  for (const auto& [name, n] : counts) names.push_back(name.empty() ? "-" : name);
  return names;
}

// The files' figures come from the catalogue `path` when every group's cost weight that the
// catalogue has a row for agrees with it, and there is at least one.
bool FiguresFromCatalogue(const std::string& path, const std::vector<const Summary*>& summaries) {
  std::string why;
  IndexHandle handle = ReadMPIndex_Open(path.c_str(), &why);
  if (!ReadMPIndex_IsOpen(handle)) return false;
  char value[kIndexResultMax + 1];
  std::string key;
  std::int64_t agree = 0, differ = 0;
  for (const Summary* s : summaries) {
    for (const GroupFigures& g : s->groups) {
      key.assign(g.version).append("#").append(g.group);
      // A key too long for the index is skipped and, like a group without a result, counts neither
      // for nor against the catalogue.
      if (key.size() > static_cast<std::size_t>(kIndexKeyMax)) continue;
      std::size_t n = ReadMPIndex_GetIndexColN(value, handle, key.data(), key.size(),
                                               kCostWeightColumn);
      // The weights are compared as text, so "0.5" and "0.50" would count as different.
      if (n == 0) continue;
      (std::string_view(value, n) == g.cost_weight ? agree : differ) += 1;
    }
  }
  // The loop has no early return, so the handle is closed on every normal path after opening.
  ReadMPIndex_Close(handle);
  return agree > 0 && differ == 0;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text.empty() ? "-" : text;
}

}  // namespace

ReportContext MakeReportContext(const std::vector<const Summary*>& summaries) {
  ReportContext c;
  c.program = "korvalreport " + std::string(kProgramVersion);
  const std::time_t now = ReportTime();
  c.made = LocalTime(now, false);
  c.made_iso = LocalTime(now, true);
  c.made_time = now;
  for (const Summary* s : summaries) {
    ReportedFile f;
    f.file = s->file;
    f.modified = Modified(s->file, false);
    f.modified_iso = Modified(s->file, true);
    f.program_versions = Names(s->program_versions);
    f.grouper_versions = Names(s->grouper_versions);
    f.cost_weight_versions = Names(s->cost_weight_versions);
    c.files.push_back(std::move(f));
  }
  c.catalogue = ProgramDir() + kCatalogueFile;
  // The marker is tested first; without it the cost weights are not looked up at all.
  c.demonstration =
      IsDemonstrationCatalogue(c.catalogue) && FiguresFromCatalogue(c.catalogue, summaries);
  return c;
}

Table ContextTable(const ReportContext& c, const Labels& l) {
  Table t;
  t.right.assign(c.files.size() + 1, false);
  auto row = [&t, &c](std::string_view label, auto value_of) {
    std::vector<TableCell> r = {std::string(label)};
    for (const ReportedFile& f : c.files) r.push_back(value_of(f));
    t.rows.push_back(std::move(r));
  };
  row(l.file_date, [](const ReportedFile& f) { return f.modified.empty() ? "-" : f.modified; });
  row(l.program_versions, [](const ReportedFile& f) { return Joined(f.program_versions); });
  row(l.grouper_versions, [](const ReportedFile& f) { return Joined(f.grouper_versions); });
  std::vector<TableCell> made = {std::string(l.report_made), c.made + ", " + c.program};
  // The time belongs to the whole report, so it fills the first file column and the rest are
  // padded to keep the rows equally wide.
  made.resize(c.files.size() + 1);
  t.rows.push_back(std::move(made));
  if (c.demonstration) t.note = std::string(l.catalogue) + ": " + std::string(l.demonstration_note);
  return t;
}

}  // namespace korval
