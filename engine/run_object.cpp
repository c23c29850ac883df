#include "engine/run_object.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/platform.h"
#include "common/program_layout.h"
#include "common/shown_text.h"

namespace korval {

TKorvalener::TKorvalener(std::string app_dir) : AppDir(std::move(app_dir)) {
  std::string drg = AppDir + "drg.inx";
  std::string dom = AppDir + "dom.inx";
  // A path travels in a 1024-byte buffer: longer paths cannot be opened.
  std::string note;
  DrgIndex = ReadMPIndex_Open(drg.size() < 1024 ? drg.c_str() : "", &DrgIndexError, &note);
  if (!note.empty()) Note(note);
  DomIndex = ReadMPIndex_Open(dom.size() < 1024 ? dom.c_str() : "", &DomIndexError, &note);
  if (!note.empty()) Note(note);
}

TKorvalener::TKorvalener(const TKorvalener& run, WorkerCopy)
    : GrouperMinorAbove10(run.GrouperMinorAbove10),
      GrouperMinorAbove8(run.GrouperMinorAbove8),
      MedstatLongLayout(run.MedstatLongLayout),
      AutoMode(run.AutoMode),
      AppDir(run.AppDir),
      SettingsDir(run.SettingsDir),
      InFormat(run.InFormat),
      OutFormat(run.OutFormat),
      Language(run.Language),
      RunModeVersion(run.RunModeVersion),
      GrouperVersion(run.GrouperVersion),
      ExtraVersion(run.ExtraVersion),
      CostWeightVersion(run.CostWeightVersion),
      Rules(run.Rules),
      DomIndex(run.DomIndex),
      DrgIndex(run.DrgIndex),
      NoGrouperRun(run.NoGrouperRun),
      Threads(1),
      VersionTable(run.VersionTable),
      VersionCount(run.VersionCount),
      owns_indexes_(false) {}

TKorvalener::~TKorvalener() {
  if (!owns_indexes_) return;
  ReadMPIndex_Close(DrgIndex);
  ReadMPIndex_Close(DomIndex);
}

bool ConvertsToCaseText(std::string_view format) { return format == "MS" || format == "SPIGES"; }

bool ReadsCaseText(std::string_view format) {
  return ConvertsToCaseText(format) || format == "DRG";
}

void Say(const TKorvalener& run, std::string_view line) {
  if (!run.Verbose) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

void Say(const TKorvalener& run, std::string_view a, std::string_view b) {
  if (!run.Verbose) return;
  std::fwrite(a.data(), 1, a.size(), stdout);
  std::fwrite(b.data(), 1, b.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

}  // namespace korval

namespace korval {

namespace {

void ErrorLine(std::string_view kind, std::string_view text) {
  std::string line("korval: ");
  line.append(kind).append(ShownText(text)).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void Warn(std::string_view text) { ErrorLine("warning: ", text); }

void Note(std::string_view text) { ErrorLine("note: ", text); }

std::string CannotOpenReason(const TKorvalener& run, std::string_view what, const std::string& name,
                             int error) {
  std::string reason("cannot open ");
  reason.append(what).append(" \"").append(name).append("\"");
  if (error != 0) reason.append(" (").append(std::strerror(error)).append(")");
  std::string hint = RelativeNameHint(run, name);
  if (!hint.empty()) reason.append("; ").append(hint);
  return reason;
}

std::string RelativeNameHint(const TKorvalener& run, const std::string& name) {
  if (!IsRelativePath(name)) return {};
  if (!run.SettingsDir.empty()) {
    return "relative names are taken from the current folder " + WithSeparator(CurrentDir());
  }
  return "relative names are taken from the program folder " + run.AppDir;
}

std::string SettingsPath(const TKorvalener& run, std::string_view name) {
  return SettingsFile(run.SettingsDir, run.AppDir, name);
}

}  // namespace korval
