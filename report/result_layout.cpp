/*
 * Gives names to the fields of the full and the short layout, looked up by field number or by
 * position within a group. The tables are positional, so an entry's place is its meaning and a
 * name inserted in the middle renames all that follow. FullFieldName joins the case names, built
 * on first use, with the result names; FullLayoutColumns replaces the four group fields by their
 * parts. A number out of range gives an empty name rather than an error.
 */
#include "report/result_layout.h"

#include <array>
#include <string>
#include <vector>

namespace korval {

namespace {

// Fields 1 to 29 of the case, and the result fields 197 to 217.
// clang-format off
constexpr std::string_view kCaseHead[] = {
    "LayoutTag",         "CaseId",        "InputKind",     "AuxField4",
    "WriterTag",         "MbField2",      "MbField3",      "MbField4",
    "CaseIdCopy",        "MbField6",      "Sex",           "BirthDate",
    "Age",               "MbField14",     "MbField15",     "AdmissionDate",
    "MbField17",         "AdmissionType", "MbField19",     "MbField20",
    "MbField21",         "MbField22",     "LeaveHours",    "MbField24",
    "MbField25",         "DischargeDate", "DischargeDecision", "DischargeDestination",
    "DischargeTreatment"};
// Has no declared size, yet FullFieldName looks it up with a count of kFullFieldCount -
// kCaseFieldCount. It must hold exactly that many names, 21 for fields 197 to 217, or a lookup
// could read past its end.
constexpr std::string_view kResult[] = {
    "ProgramName",      "ProgramVersion",         "GrouperDrg",          "GrouperVersionStamp",
    "DrgAttribute3",    "FshFlag",                "CostWeightVersionStamp", "FinalDrg",
    "CostWeight",       "CostWeightVersionStamp6", "EffectiveCostWeight", "OutlierFlag",
    "StayDaysText",     "StayHoursText",          "LogicVersionStamp",   "DrgAttribute15",
    "GroupA",           "GroupB",                 "StayDaysText2",       "GroupC",
    "GroupD"};

// The declared size catches a surplus name at compile time; a missing one would go unnoticed and
// leave an empty name at the end.
constexpr std::string_view kGroupA[kGroupASubCount] = {
    "A_DrgAttribute1", "A_DrgAttribute3", "A_DrgText",     "A_FinalDrg",
    "A_DrgText2",      "A_CostWeight",    "A_MeanStay",    "A_LowTrimPoint",
    "A_HighTrimPoint", "A_SecondHighTrimPoint", "A_HighOutlierFactor", "A_LongStayDayFactor"};
constexpr std::string_view kGroupB[kGroupBSubCount] = {
    "B_DrgAttribute2", "B_DrgAttribute14Text", "B_MdcCode",       "B_MdcText",
    "B_PartitionCode", "B_PartitionText",      "B_BaseGroupCode", "B_BaseGroupText"};
constexpr std::string_view kGroupC[kGroupCSubCount] = {
    "C_DiagLevels",    "C_MaxDiagLevel", "C_ProcLevels", "C_MaxProcLevel",
    "C_ProcLevelCount", "C_Empty6",      "C_Empty7",     "C_Empty8"};
constexpr std::string_view kGroupD[kGroupDSubCount] = {"D_SpgTrace", "D_DiagUsed", "D_ProcUsed"};

// Field n stands at index n - 1: "FinalDrg" at index 5 is field 6.
constexpr std::string_view kShort[kShortProfileFieldCount] = {
    "CaseId",        "CostWeightVersion", "GrouperVersion",      "ExtraVersion",
    "DrgAttribute3", "FinalDrg",          "DrgText2",            "StayDaysText",
    "StayHoursText", "OutlierLetter",     "MeanStay",            "LowTrimPoint",
    "HighTrimPoint", "SecondHighTrimPoint", "CostWeight",        "EffectiveCostWeight",
    "GrouperDrg",    "DiagLevels",        "MaxDiagLevel",        "ProcLevels",
    "MaxProcLevel",  "ProcLevelCount"};
// clang-format on

// Fields 30 to 196: diagnoses 0 to 50, their system, the principal procedure and the value after
// it, procedures 1 to 99, their system, and the fields after the codes.
std::array<std::string, kCaseFieldCount + 1> BuildCaseNames() {
  // Slot 0 stays empty so that a field number is its own index. The parts add up to 29 + 51 + 1 +
  // 2 + 99 + 1 + 3 + 10 = 196, so the last name fills the last slot; a longer part would write
  // beyond the array.
  std::array<std::string, kCaseFieldCount + 1> names;
  int f = 1;
  for (std::string_view n : kCaseHead) names[f++] = n;
  // Diagnosis0 is field 30 and Diagnosis50 field 80; the procedures from 1 on start at field 84.
  for (int i = 0; i <= 50; ++i) names[f++] = "Diagnosis" + std::to_string(i);
  names[f++] = "DiagnosisSystem";
  names[f++] = "Procedure0";
  names[f++] = "ProcedureExtra";
  for (int i = 1; i <= 99; ++i) names[f++] = "Procedure" + std::to_string(i);
  names[f++] = "ProcedureSystem";
  names[f++] = "BirthWeight";
  names[f++] = "MfField2";
  names[f++] = "AuxFlag";
  for (int i = 0; i <= 9; ++i) names[f++] = "ExtraField" + std::to_string(i);
  return names;
}

// Checks both ends, so callers may pass the result of a subtraction that went negative.
std::string_view Pick(const std::string_view* names, int count, int index) {
  return index >= 0 && index < count ? names[index] : std::string_view();
}

}  // namespace

std::string_view FullFieldName(int number) {
  // Static, so the names are built once and outlive the call; the returned views point into them.
  static const std::array<std::string, kCaseFieldCount + 1> kCaseNames = BuildCaseNames();
  if (number >= 1 && number <= kCaseFieldCount) return kCaseNames[number];
  // Field 213 gives 213 - 196 - 1 = 16, "GroupA". Numbers below 1 turn negative here and come back
  // empty.
  return Pick(kResult, kFullFieldCount - kCaseFieldCount, number - kCaseFieldCount - 1);
}

std::string_view GroupASubName(int index) { return Pick(kGroupA, kGroupASubCount, index); }
std::string_view GroupBSubName(int index) { return Pick(kGroupB, kGroupBSubCount, index); }
std::string_view GroupCSubName(int index) { return Pick(kGroupC, kGroupCSubCount, index); }
std::string_view GroupDSubName(int index) { return Pick(kGroupD, kGroupDSubCount, index); }

std::string_view ShortFieldName(int number) {
  return Pick(kShort, kShortProfileFieldCount, number - 1);
}

// The group fields' own names never appear, as their parts take their place: 217 - 4 + 12 + 8 + 8
// + 3 = 244 columns. The views refer to static storage, so a caller may keep them.
std::vector<std::string_view> FullLayoutColumns() {
  std::vector<std::string_view> columns;
  for (int f = 1; f <= kFullFieldCount; ++f) {
    switch (f) {
      case kGroupAField:
        for (int i = 0; i < kGroupASubCount; ++i) columns.push_back(GroupASubName(i));
        break;
      case kGroupBField:
        for (int i = 0; i < kGroupBSubCount; ++i) columns.push_back(GroupBSubName(i));
        break;
      case kGroupCField:
        for (int i = 0; i < kGroupCSubCount; ++i) columns.push_back(GroupCSubName(i));
        break;
      case kGroupDField:
        for (int i = 0; i < kGroupDSubCount; ++i) columns.push_back(GroupDSubName(i));
        break;
      default:
        columns.push_back(FullFieldName(f));
    }
  }
  return columns;
}

}  // namespace korval
