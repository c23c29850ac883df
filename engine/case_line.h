// The SPG input text: one case per line, "|" behind every field, two layouts chosen by the tag
// in field 1 (layout in doc/case-text.md).
#pragma once

#include <string_view>

#include "common/text_file.h"
#include "engine/case_work.h"
#include "engine/run_settings.h"

namespace korval {

// Field 1 beginning with this tag marks the full layout: 51 diagnosis and 100 procedure fields,
// 196 fields in all (a full result line begins with them). Any other tag gives the short layout:
// 30 and 30, 105 fields in all.
inline constexpr std::string_view kFullLayoutTag = "DRG09";
inline constexpr int kFullLayoutDiagnoses = 51;
inline constexpr int kFullLayoutProcedures = 100;
inline constexpr int kShortLayoutDiagnoses = 30;
inline constexpr int kShortLayoutProcedures = 30;
inline constexpr int kFullLayoutFields = 196;
// The writer tag that marks an SPG input text written by this engine's readers (the MEDSTAT
// reader, and the SpiGes reader as it writes the same lines).
inline constexpr std::string_view kMedstatWriterTag = "Korvalen_6.0/1.11/2011";

// Takes the next field off the front of `line`, by the rule of SplitField (a single blank is
// empty; past the end every field is empty). Inline for the readers' hot loops, which take
// hundreds of mostly short or empty fields per line.
inline std::string_view TakeField(std::string_view& line) {
  const char* begin = line.data();
  const char* end = begin + line.size();
  const char* bar = begin;
  while (bar != end && *bar != '|') ++bar;
  std::string_view field(begin, static_cast<std::size_t>(bar - begin));
  line = bar == end ? std::string_view()
                    : std::string_view(bar + 1, static_cast<std::size_t>(end - bar - 1));
  if (field.size() == 1 && field[0] == ' ') return {};
  return field;
}

// Resets the case record of `work` and fills it from one line (without its line end): codes
// normalised by the code maps of the case's versions and the run's dom.inx, the Z-code rule
// applied, the two-digit codes of a "P" line converted. An "F" or "f" line switches the case's
// Language to 'F', for this case and, as the language passes on, every later one. Never fails.
void ReadCaseLine(const RunSettings& settings, std::string_view line, CaseWork& work);
// Converts the two-digit codes of a case keyed in by hand (InputKind "P") into the one-digit
// codes: Sex, AdmissionType, DischargeDecision, DischargeDestination, DischargeTreatment.
void ConvertTwoDigitCodes(TSPGRec& r);
// Writes the case record as the 196 fields of the full layout, each followed by "|", and no
// line end. The layout tag is written as stored, whatever layout it names.
void WriteCaseFields(const TSPGRec& rec, TextWriter& out);

}  // namespace korval
