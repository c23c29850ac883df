/*
 * Turns a finished case record into text, either as the closing fields of a full result line or as
 * one of the short layouts. The record is only read, and its values go straight to the caller's
 * writer in column order, so moving a call moves a column. Fields end in "|", and the table groups
 * pack several values into one field with "^". A caller picks a short layout once from the option
 * text and then passes it with each record number.
 */
#include "engine/result_writers.h"

namespace korval {

namespace {

// Sub-fields of a group are joined by "^": a "^" before every sub-field but the first.
class Group {
 public:
  explicit Group(TextWriter& out) : out_(out) {}
  Group& operator<<(std::string_view part) {
    // The separator depends on position, not content: an empty first part followed by "x" gives
    // "^x", so later sub-fields keep their places.
    if (!first_) out_.Write('^');
    first_ = false;
    out_.Write(part);
    return *this;
  }

 private:
  TextWriter& out_;
  bool first_ = true;
};

// The comparison is exact, so it relies on an upper-case letter.
bool WritesTableGroups(char language) { return language == 'D' || language == 'F'; }

// Group A: the final group's row in the order of its columns.
void WriteGroupA(const TSPGRec& rec, TextWriter& out) {
  Group g(out);
  g << rec.DrgAttribute1 << rec.DrgAttribute3 << rec.DrgText << rec.FinalDrg << rec.DrgText2
    << rec.CostWeight;
  for (const auto& param : rec.CostWeightParams) g << param;
}

// Group B: further attributes and the three coded texts of the row.
void WriteGroupB(const TSPGRec& rec, TextWriter& out) {
  Group g(out);
  g << rec.DrgAttribute2 << rec.DrgAttribute14Text;
  for (const TDrgCodeText& ct : rec.DrgCodeTexts) g << ct.Code << ct.Text;
}

// Group C: the grouper's levels, then three sub-fields that nothing fills.
void WriteGroupC(const TSPGRec& rec, TextWriter& out) {
  Group g(out);
  g << rec.DiagLevels << rec.MaxDiagLevel << rec.ProcLevels << rec.MaxProcLevel
    << rec.ProcLevelCount << rec.SpgNote1 << rec.SpgNote2 << rec.SpgMark1;
}

// Group D: the SPG trace, then the used flags of the diagnoses and the procedures.
void WriteGroupD(const TSPGRec& rec, TextWriter& out) {
  // Written without Group because two separators meet here: trace;diagnoses^procedures.
  out.Write(rec.SpgTrace);
  out.Write(';');
  out.Write(rec.DiagUsed);
  out.Write('^');
  out.Write(rec.ProcUsed);
}

// Positions 1 to 16 of the long line, shared by the three short layouts.
void WriteLongLineStart(const TSPGRec& rec, const ShortLineVersions& versions, TextWriter& out) {
  out.Field(rec.CaseId);
  out.Field(versions.cost_weight);
  out.Field(versions.grouper);
  out.Field(versions.extra);
  out.Field(rec.DrgAttribute3);
  out.Field(rec.FinalDrg);
  out.Field(rec.DrgText2);
  out.Field(rec.StayDaysText);
  out.Field(rec.StayHoursText);
  out.Field(OutlierLetter(rec.OutlierFlag));
  // Only the first four parameters go here, as positions 11 to 14, whereas group A writes the
  // whole list.
  for (int i = 0; i < 4; ++i) out.Field(rec.CostWeightParams[static_cast<std::size_t>(i)]);
  out.Field(rec.CostWeight);
  out.Field(rec.EffectiveCostWeight);
}

// Positions 1 to 3 of the short line.
void WriteShortLineStart(const TSPGRec& rec, TextWriter& out) {
  out.Field(rec.FinalDrg);
  out.Field(OutlierLetter(rec.OutlierFlag));
  out.Field(rec.EffectiveCostWeight);
}

}  // namespace

// The views point at string literals, so they stay valid after the call. The match is on the whole
// text: "4" gives "HH", but "04" gives nothing.
std::string_view OutlierLetter(std::string_view flag) {
  if (flag == "1") return "I";
  if (flag == "2") return "L";
  if (flag == "3") return "H";
  if (flag == "4") return "HH";
  return {};
}

void WriteResultFields(const TSPGRec& rec, char language, TextWriter& out) {
  out.Field(rec.ProgramName);
  out.Field(rec.ProgramVersion);
  out.Field(rec.GrouperDrg);
  out.Field(rec.GrouperVersionStamp);
  out.Field(rec.DrgAttribute3);
  out.Field(rec.FshFlag);
  out.Field(rec.CostWeightVersionStamp);
  out.Field(rec.FinalDrg);
  out.Field(rec.CostWeight);
  out.Field(rec.CostWeightVersionStamp6);
  out.Field(rec.EffectiveCostWeight);
  out.Field(rec.OutlierFlag);
  out.Field(rec.StayDaysText);
  out.Field(rec.StayHoursText);
  out.Field(rec.LogicVersionStamp);
  out.Field(rec.DrgAttribute15);
  const bool groups = WritesTableGroups(language);
  if (groups) WriteGroupA(rec, out);
  // The bar stands outside the condition. For a language such as 'I' groups A and B become two
  // empty fields, and StayDaysText2 remains field 215.
  out.Write('|');
  if (groups) WriteGroupB(rec, out);
  out.Write('|');
  out.Field(rec.StayDaysText2);
  WriteGroupC(rec, out);
  out.Write('|');
  WriteGroupD(rec, out);
  out.Write('|');
  out.LineEnd();
}

// Names are case-sensitive, so "drgprf" falls through to the default layout.
ShortLayout ChooseShortLayout(std::string_view out_format) {
  if (out_format == "MEDSTATDRG" || out_format == "MEDSTATDRG17") return ShortLayout::kMedstatDrg;
  if (out_format == "DRGPRF") return ShortLayout::kDrgPrf;
  if (out_format == "ordi") return ShortLayout::kOrdi;
  return ShortLayout::kDefault;
}

void WriteShortLayout(ShortLayout layout, const TSPGRec& rec, const ShortLineVersions& versions,
                      std::int32_t record, TextWriter& out) {
  if (record == 0) {
    WriteLongLineStart(rec, versions, out);
  } else {
    WriteShortLineStart(rec, out);
  }
  switch (layout) {
    case ShortLayout::kDefault:
      break;
    case ShortLayout::kOrdi:
      if (record == 0) {
        // Ends the long line early, so that GrouperDrg stands alone on a second line, which the
        // common LineEnd below closes. Record 0 therefore yields two lines here, and other records
        // one.
        out.LineEnd();
        out.Field(rec.GrouperDrg);
      }
      break;
    case ShortLayout::kMedstatDrg:
      // Becomes position 17 after the long start and position 4 after the short one.
      out.Field(rec.GrouperDrg);
      break;
    case ShortLayout::kDrgPrf:
      out.Field(rec.GrouperDrg);
      // The level fields, positions 18 to 22, belong to the long line only; for other records the
      // line stops after GrouperDrg.
      if (record == 0) {
        out.Field(rec.DiagLevels);
        out.Field(rec.MaxDiagLevel);
        out.Field(rec.ProcLevels);
        out.Field(rec.MaxProcLevel);
        out.Field(rec.ProcLevelCount);
      }
      break;
  }
  out.LineEnd();
}

}  // namespace korval
