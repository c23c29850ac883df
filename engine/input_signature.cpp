#include "engine/input_signature.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/spiges_head.h"
#include "spiges/spiges_reader.h"

namespace korval {

namespace {

// Only the start of a file is looked at: at most this many lines, within this many bytes.
constexpr int kProbeLines = 5;
constexpr std::size_t kProbeBytes = 1 << 18;

// "|" counts of the lines the writers of each format write, with the "|" behind the last field,
// and one less where the last one is left off.
constexpr std::size_t kSpgFullBars = 196;
constexpr std::size_t kSpgShortBars = 105;
constexpr std::size_t kDrg2007Bars = 75;
constexpr std::size_t kDrg2009Bars = 166;
constexpr std::size_t kMedstatFacMaxBars = 3;  // DRG|stay|date|

// Fields (1-based) of an SPG input text line and of a DRG2007 or DRG2009 case line.
constexpr std::size_t kSpgAdmission = 16;
constexpr std::size_t kSpgDischarge = 26;
constexpr std::size_t kSpgFirstDiagnosis = 30;
constexpr std::size_t kLineAdmission = 5;
constexpr std::size_t kLineDischarge = 11;
constexpr std::size_t kLineFirstDiagnosis = 15;

// What a file of each format holds, in the order of InputFormat.
constexpr std::array<std::string_view, kInputFormats> kFormatHolds = {
    "MEDSTAT records",   "an SPG input text", "a DRG2007 case line", "a DRG2009 case line",
    "a MEDSTATFAC line", "a SpiGes XML file"};

constexpr unsigned BitOf(InputFormat format) { return 1u << static_cast<unsigned>(format); }
constexpr unsigned kMs = BitOf(InputFormat::kMs);
constexpr unsigned kDrg = BitOf(InputFormat::kDrg);
constexpr unsigned kDrg2007 = BitOf(InputFormat::kDrg2007);
constexpr unsigned kDrg2009 = BitOf(InputFormat::kDrg2009);
constexpr unsigned kMedstatFac = BitOf(InputFormat::kMedstatFac);
constexpr unsigned kSpiges = BitOf(InputFormat::kSpiges);

// `s` is `min` to `max` digits.
bool Digits(std::string_view s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty, or a date that begins with the eight digits YYYYMMDD.
bool DateOrEmpty(std::string_view s) {
  return s.empty() || (s.size() >= 8 && Digits(s.substr(0, 8), 8, 8));
}

// Field `n` (1-based) of a "|"-separated line; empty past the end.
std::string_view Field(std::string_view line, int n) {
  for (int i = 1; i < n; ++i) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return {};
    line.remove_prefix(bar + 1);
  }
  return line.substr(0, line.find('|'));
}

bool Bars(std::size_t bars, std::size_t written) { return bars == written || bars + 1 == written; }

bool IsMedstatRecord(std::string_view line) {
  return line.starts_with("MB|") || line.starts_with("MD|") || line.starts_with("MN|") ||
         line.starts_with("MF|");
}

// The MEDSTAT reader takes a record by the first two characters of its line alone.
bool IsMedstatRecordType(std::string_view line) {
  const std::string_view type = line.substr(0, 2);
  return type == "MB" || type == "MD" || type == "MN" || type == "MF";
}

std::size_t FieldCount(std::string_view line) {
  const std::size_t bars = static_cast<std::size_t>(std::count(line.begin(), line.end(), '|'));
  return line.empty() || line.back() == '|' ? bars : bars + 1;
}

// Stops the run: the input at `where` looks like the one format of `mask` (a single bit), not
// like the chosen one.
[[noreturn]] void Refuse(std::string_view where, std::string_view line, unsigned mask,
                         InputFormat chosen) {
  const std::size_t bit = std::min<std::size_t>(static_cast<std::size_t>(std::countr_zero(mask)),
                                                kFormatHolds.size() - 1);
  const InputFormat looks = static_cast<InputFormat>(bit);
  std::string like(kFormatHolds[static_cast<std::size_t>(looks)]);
  if (looks == InputFormat::kMs) {
    like.append(" (").append(line.substr(0, 3)).append("...)");
  } else if (looks == InputFormat::kSpiges) {
    like.append(" (namespace ").append(kSpigesDataNamespace).append("/...)");
  } else if (looks == InputFormat::kMedstatFac) {
    like.append(" (DRG|stay|date)");
  } else {
    like.append(" (").append(std::to_string(FieldCount(line))).append(" fields)");
  }
  std::string reason(where);
  reason.append(" looks like ")
      .append(like)
      .append(", not like ")
      .append(kFormatHolds[static_cast<std::size_t>(chosen)])
      .append(": use -informat=")
      .append(NameOf(looks))
      .append(". Nothing was deleted or written.");
  throw OrderlyStop(1, reason);
}

// The first lines of `path` (at most kProbeLines, none cut by the byte limit), with their line
// numbers as the readers count them: CR LF, LF, a lone CR and a run of CRs before an LF each end a
// line. Empty when the file is no regular file or cannot be read.
struct ProbeLine {
  std::int64_t number;
  std::string text;
};
std::vector<ProbeLine> FirstLines(const std::string& path, std::string* head = nullptr) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return {};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (f == nullptr) return {};
  std::string bytes(kProbeBytes, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
  if (head != nullptr) *head = bytes;
  const bool whole_file = bytes.size() < kProbeBytes;
  std::vector<ProbeLine> lines;
  std::int64_t number = 1;
  std::size_t pos = 0;
  while (pos < bytes.size() && static_cast<int>(lines.size()) < kProbeLines) {
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos && !whole_file) break;  // cut by the limit: not looked at
    const std::size_t stop = end == std::string::npos ? bytes.size() : end;
    lines.push_back({number, bytes.substr(pos, stop - pos)});
    if (end == std::string::npos) break;
    // A run of CRs before an LF is one line end; without the LF each CR ends a line.
    std::size_t crs = 0;
    while (end + crs < bytes.size() && bytes[end + crs] == '\r') ++crs;
    const bool crs_then_lf = crs > 0 && end + crs < bytes.size() && bytes[end + crs] == '\n';
    pos = crs_then_lf ? end + crs + 1 : end + 1;
    ++number;
  }
  return lines;
}

// The fields of a "|"-separated line, as the readers take them with SplitField (a field of one
// blank is empty).
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t bar = line.find('|');
    std::string_view field = line.substr(0, bar);
    fields.push_back(field == " " ? std::string_view() : field);
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 1);
  }
  return fields;
}

// Field `n` (1-based) of split fields; empty past the end.
std::string_view At(const std::vector<std::string_view>& fields, std::size_t n) {
  return n <= fields.size() ? fields[n - 1] : std::string_view();
}

// Field `from` to the last field of the line are all empty.
bool EmptyFrom(const std::vector<std::string_view>& fields, std::size_t from) {
  for (std::size_t n = from; n <= fields.size(); ++n)
    if (!At(fields, n).empty()) return false;
  return true;
}

// A value that begins with a digit: a procedure code or a date, never an ICD-10 diagnosis code,
// which begins with a letter.
bool DigitFirst(std::string_view v) { return !v.empty() && v[0] >= '0' && v[0] <= '9'; }

// Whether the diagnosis fields `first` to `last` hold no value that begins with a digit.
bool DiagnosesOnly(const std::vector<std::string_view>& fields, std::size_t first,
                   std::size_t last) {
  for (std::size_t n = first; n <= last; ++n)
    if (DigitFirst(At(fields, n))) return false;
  return true;
}

// An SPG input text line of another length than its layout's: a shorter line leaves the missing
// fields empty, a longer one has its extra fields ignored. It reads as one when it reaches the
// admission date, its admission and discharge are dates (or empty), no diagnosis field holds a
// code that begins with a digit and the fields beyond the layout are empty.
bool ReadsAsCaseText(const std::vector<std::string_view>& f, bool full_layout) {
  const std::size_t last = full_layout ? kSpgFullBars : kSpgShortBars;
  const std::size_t last_diagnosis = kSpgFirstDiagnosis + (full_layout ? 51 : 30) - 1;
  return f.size() >= kSpgAdmission && DateOrEmpty(At(f, kSpgAdmission)) &&
         DateOrEmpty(At(f, kSpgDischarge)) &&
         DiagnosesOnly(f, kSpgFirstDiagnosis, last_diagnosis) && EmptyFrom(f, last + 1);
}

// A DRG2007 or DRG2009 case line (`diagnoses` and `procedures` long lists) of another length
// than its 15 + D + P fields, as above: it reaches the admission date, its admission and
// discharge are dates (or empty), no diagnosis field holds a code that begins with a digit, a
// procedure list that holds a code begins with its principal procedure, and the fields beyond the
// birth weight are empty.
bool ReadsAsCaseLine(const std::vector<std::string_view>& f, std::size_t diagnoses,
                     std::size_t procedures) {
  const std::size_t principal = kLineFirstDiagnosis + diagnoses;
  const std::size_t weight = principal + procedures;
  if (f.size() < kLineAdmission || !DateOrEmpty(At(f, kLineAdmission)) ||
      !DateOrEmpty(At(f, kLineDischarge)))
    return false;
  if (!DiagnosesOnly(f, kLineFirstDiagnosis, principal - 1) || !EmptyFrom(f, weight + 1))
    return false;
  if (At(f, principal).empty()) {
    for (std::size_t n = principal + 1; n < weight; ++n)
      if (!At(f, n).empty()) return false;
  }
  return true;
}

// An XML document (a UTF-8 byte order mark and blanks may come first) that names the namespace of
// SpiGes data files in its first bytes.
bool LooksLikeSpiges(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && head[first] == '<' &&
         head.find(kSpigesDataNamespace) != std::string_view::npos;
}

}  // namespace

bool FormatReads(InputFormat format, std::string_view line) {
  if (format == InputFormat::kMs) return IsMedstatRecordType(line);
  const unsigned bit = BitOf(format);
  if ((FormatsMatching(line) & bit) != 0) return true;
  // A line of another length than the format's own: a MEDSTATFAC line has no other, and a
  // MEDSTAT record is no line of the other formats.
  if (bit == kMedstatFac || IsMedstatRecord(line)) return false;
  const std::vector<std::string_view> fields = SplitFields(line);
  if (bit == kDrg) return ReadsAsCaseText(fields, line.starts_with("DRG09"));
  if (bit == kDrg2007) return ReadsAsCaseLine(fields, 30, 30);
  if (bit == kDrg2009) return ReadsAsCaseLine(fields, 51, 100);
  return false;
}

unsigned FormatsMatching(std::string_view line) {
  unsigned mask = 0;
  if (IsMedstatRecord(line)) mask |= kMs;
  const std::size_t bars = static_cast<std::size_t>(std::count(line.begin(), line.end(), '|'));
  if ((line.starts_with("DRG09") && Bars(bars, kSpgFullBars)) ||
      (Bars(bars, kSpgShortBars) && DateOrEmpty(Field(line, kSpgAdmission)) &&
       DateOrEmpty(Field(line, kSpgDischarge)))) {
    mask |= kDrg;
  }
  const bool case_dates =
      DateOrEmpty(Field(line, kLineAdmission)) && DateOrEmpty(Field(line, kLineDischarge));
  if (Bars(bars, kDrg2007Bars) && case_dates) mask |= kDrg2007;
  if (Bars(bars, kDrg2009Bars) && case_dates) mask |= kDrg2009;
  if (bars >= 1 && bars <= kMedstatFacMaxBars && Digits(Field(line, 1), 1, 4) &&
      Digits(Field(line, 2), 1, 9) && DateOrEmpty(Field(line, 3)) && Field(line, 4).empty()) {
    mask |= kMedstatFac;
  }
  return mask;
}

void CheckInputFormat(const RunSettings& settings) {
  const InputFormat chosen = settings.InFormat;
  const unsigned chosen_bit = BitOf(chosen);
  const bool single_case = ReadsOneCaseLine(chosen);

  std::vector<ProbeLine> lines;
  std::string where;
  std::string head;
  if (single_case && settings.InDataGiven) {
    lines.push_back({1, settings.InData});
    where = "the -indata value";
  } else {
    lines = FirstLines(settings.InFile, &head);
    // A single case is its file's first line; the other formats read every line, the empty
    // ones included, and the evidence is their first line that holds something.
    if (single_case && lines.size() > 1) lines.resize(1);
  }

  const bool spiges_head = LooksLikeSpiges(head);
  if (chosen == InputFormat::kSpiges) {
    if (!spiges_head) {
      for (const ProbeLine& line : lines) {
        if (line.text.empty()) continue;
        const unsigned other = FormatsMatching(line.text);
        if (other != 0 && (other & (other - 1)) == 0) {
          Refuse("the input file \"" + settings.InFile + "\", line " +
                     std::to_string(line.number) + ",",
                 line.text, other, chosen);
        }
        break;
      }
    }
    // A SpiGes run stops here, before the old result is deleted, when it cannot read the head of
    // the file (not XML, not SpiGes, another version), with the reader's reason.
    if (const std::string problem = SpigesHeadProblem(settings.InFile); !problem.empty()) {
      throw OrderlyStop(1, problem + ". Nothing was deleted or written.");
    }
    return;
  }

  const ProbeLine* first = nullptr;
  for (const ProbeLine& line : lines) {
    if (line.text.empty()) continue;
    if (FormatReads(chosen, line.text)) return;
    if (first == nullptr) first = &line;
  }
  if (first == nullptr) return;
  const unsigned other = (spiges_head ? kSpiges : FormatsMatching(first->text)) & ~chosen_bit;
  if (other == 0 || (other & (other - 1)) != 0) return;  // no signature, or more than one
  if (where.empty()) {
    where =
        "the input file \"" + settings.InFile + "\", line " + std::to_string(first->number) + ",";
  }
  Refuse(where, first->text, other, chosen);
}

}  // namespace korval
