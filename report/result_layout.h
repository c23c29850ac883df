// The layouts of the result files as korvalreport reads them (doc/result-files.md): the full
// result line of 217 fields and the short layouts of record mode and MEDSTATFAC. Field numbers
// count from 1, as the documentation numbers them; sub-field indexes count from 0. Beside them the
// rule of a not-groupable result, which the engine's summary line counts as the report does.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace korval {

// --- Full result line -------------------------------------------------------------------------

inline constexpr int kFullFieldCount = 217;
// Fields 1 to 196 are the case's own fields in the layout of an SPG input text line.
inline constexpr int kCaseFieldCount = 196;

// The result fields follow the case's own fields.
inline constexpr int kFirstResultField = kCaseFieldCount + 1;

inline constexpr int kCaseIdField = 2;
inline constexpr int kInputKindField = 3;
inline constexpr int kProgramNameField = 197;
inline constexpr int kProgramVersionField = 198;
inline constexpr int kGrouperDrgField = 199;
inline constexpr int kGrouperVersionField = 200;
inline constexpr int kCostWeightVersionField = 203;
inline constexpr int kFinalDrgField = 204;
inline constexpr int kCostWeightField = 205;
inline constexpr int kEffectiveCostWeightField = 207;
inline constexpr int kOutlierFlagField = 208;
inline constexpr int kStayDaysField = 209;
inline constexpr int kDrgAttribute15Field = 212;
inline constexpr int kGroupAField = 213;
inline constexpr int kGroupBField = 214;
inline constexpr int kStayDaysText2Field = 215;
inline constexpr int kGroupCField = 216;
inline constexpr int kGroupDField = 217;

// Group A: the final group's catalogue row, 12 sub-fields joined by "^" (empty for a language
// other than D and F).
enum GroupASub : int {
  kADrgAttribute1,  // column 1, the partition ("P", "M", "A")
  kADrgAttribute3,
  kADrgText,  // the group's text in the run's language
  kAFinalDrg,
  kADrgText2,
  kACostWeight,
  kAMeanStay,
  kALowTrimPoint,
  kAHighTrimPoint,
  kASecondHighTrimPoint,
  kAHighOutlierFactor,
  kALongStayDayFactor,  // column 14
  kGroupASubCount
};

// Group B, 8 sub-fields: the major diagnostic category and the other code/text pairs.
enum GroupBSub : int {
  kBDrgAttribute2,  // column 2: the major diagnostic category ("01" ... "25", "PRE", "ERR", "SPG")
  kBDrgAttribute14Text,  // column 14 for language D, column 15 for any other
  kBMdcCode,
  kBMdcText,  // the category's name in the run's language
  kBPartitionCode,
  kBPartitionText,
  kBBaseGroupCode,
  kBBaseGroupText,
  kGroupBSubCount
};

// Group C, 8 sub-fields: the grouper's levels, then three that are always empty.
inline constexpr int kGroupCSubCount = 8;

// Group D: SpgTrace (holding "^" of its own), ";", DiagUsed, "^", ProcUsed.
inline constexpr char kGroupDTraceEnd = ';';
inline constexpr int kGroupDSubCount = 3;

inline constexpr char kSubFieldSeparator = '^';

// The name of full-layout field `number` (1 to 217) as the documentation and the CSV header
// call it; the four groups are named "GroupA" ... "GroupD".
std::string_view FullFieldName(int number);
// The CSV column names of the sub-fields of groups A to D, with the group's prefix ("A_DrgText").
std::string_view GroupASubName(int index);
std::string_view GroupBSubName(int index);
std::string_view GroupCSubName(int index);
std::string_view GroupDSubName(int index);

// --- Not groupable -----------------------------------------------------------------------------

// The final groups that count as "not groupable": the two rows of the catalogue's error
// category ("ERR", "Fehler-DRG und sonstige DRG") whose partition is "A" - 469, principal
// diagnosis not valid as a discharge diagnosis, and 470, not groupable. The other groups of the
// category (468, 476 and 477, an operation unrelated to the principal diagnosis, and 544) are
// operations that the grouper placed, with cost weights of their own: they count as grouped.
inline constexpr std::array<std::string_view, 2> kNotGroupableGroups = {"469", "470"};

inline bool IsNotGroupable(std::string_view final_drg) {
  return std::find(kNotGroupableGroups.begin(), kNotGroupableGroups.end(), final_drg) !=
         kNotGroupableGroups.end();
}

// --- Short layouts ----------------------------------------------------------------------------

// A case line (record 0) holds 16 fields (default and "ordi"), 17 ("MEDSTATDRG",
// "MEDSTATDRG17") or 22 ("DRGPRF"). In "ordi" a line holding only the grouper's DRG follows it.
inline constexpr int kShortDefaultFieldCount = 16;
inline constexpr int kShortGrouperFieldCount = 17;
inline constexpr int kShortProfileFieldCount = 22;
inline constexpr int kOrdiGrouperLineFieldCount = 1;
// A variant line (every later record) holds 3 fields, or 4 when the case line holds 17 or more.
inline constexpr int kVariantFieldCount = 3;
inline constexpr int kVariantGrouperFieldCount = 4;

// Positions on a short-layout case line.
inline constexpr int kShortCaseIdField = 1;
inline constexpr int kShortCostWeightVersionField = 2;
inline constexpr int kShortGrouperVersionField = 3;
inline constexpr int kShortFinalDrgField = 6;
inline constexpr int kShortDrgText2Field = 7;
inline constexpr int kShortStayDaysField = 8;
inline constexpr int kShortOutlierLetterField = 10;
inline constexpr int kShortMeanStayField = 11;
inline constexpr int kShortLowTrimPointField = 12;
inline constexpr int kShortHighTrimPointField = 13;
inline constexpr int kShortSecondHighTrimPointField = 14;
inline constexpr int kShortCostWeightField = 15;
inline constexpr int kShortEffectiveCostWeightField = 16;
inline constexpr int kShortGrouperDrgField = 17;

// Positions on a variant line.
inline constexpr int kVariantFinalDrgField = 1;
inline constexpr int kVariantOutlierLetterField = 2;
inline constexpr int kVariantEffectiveCostWeightField = 3;
inline constexpr int kVariantGrouperDrgField = 4;

// Where the fields of a variant line stand among the positions of a case line: {position on
// the case line, field of the variant line}.
inline constexpr std::pair<int, int> kVariantPlaces[] = {
    {kShortFinalDrgField, kVariantFinalDrgField},
    {kShortOutlierLetterField, kVariantOutlierLetterField},
    {kShortEffectiveCostWeightField, kVariantEffectiveCostWeightField},
    {kShortGrouperDrgField, kVariantGrouperDrgField},
};

// The name of short-layout case-line position `number` (1 to 22).
std::string_view ShortFieldName(int number);

// The columns of a full result line in a table (the CSV, the workbook): one per field, the
// groups A to D one per sub-field (244 in all).
std::vector<std::string_view> FullLayoutColumns();

}  // namespace korval
