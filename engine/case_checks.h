// The checks of each case as the engine read it (doc/checks.md): every value the engine reads as
// a number, date, time, fixed choice or code; the values of one case against each other; newborns
// and their admission weight; case identifiers that come twice in one file. Each doubt becomes a
// row of the findings file; the case itself is grouped exactly as before.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/case_id_set.h"
#include "engine/findings_file.h"
#include "engine/spg_record.h"

namespace korval {

// The input lines that a case's values were read from: its case record (the line of an SPG input
// text or single-case file, a MEDSTAT "MB" record), the record of its birth weight ("MN") and of
// its code lists ("MD"); the last two are the first when the case has no such record.
struct CaseLines {
  std::int64_t record = 0;
  std::int64_t weight = 0;
  std::int64_t codes = 0;
};

// The codes of the fixed-choice fields taken as known: those of the medical statistics, and with
// them, for a SpiGes file, the codes that SpiGes added to the stay before admission (83, 84) and
// to the admission type (6, 7), which the SpiGes reader names each with what it means.
enum class KnownCodes { kMedstat, kWithSpiges };

// The checks across the cases of one file, which need the cases before: the case identifiers
// that came before. Its findings go to the run's findings file.
class CaseChecker {
 public:
  explicit CaseChecker(FindingsFile& out) : out_(out) {}

  // Checks one case as it stands in the case record after reading (codes normalised, two-digit
  // codes converted), before the SPG procedure fills anything in: its identifier against those
  // before it, then its values (CheckCaseGathered).
  void CheckCase(const TSPGRec& r, const CaseLines& lines);
  // The finding of a case identifier `id` (of the case at `line`) that came before: the first
  // finding of its case. An empty identifier is never one.
  void CheckCaseId(std::string_view id, std::int64_t line);
  // Adds, in the order of the cases, the findings `rows` gathered about the case `id` read at
  // `line` (CheckCaseGathered), after the finding of an identifier that came before.
  void AddGatheredCase(std::string_view id, std::int64_t line, std::string_view rows,
                       FindingCounts counts);
  // Makes room for the identifiers of about `cases` cases.
  void ExpectCases(std::size_t cases) { ids_.Reserve(cases); }

  // Checks the line of a given DRG ("MEDSTATFAC"): the group, the stay in days, and the date that
  // chooses the versions when `date_read` (automatic mode).
  void CheckGivenDrg(std::string_view drg, std::string_view stay, bool date_read,
                     std::string_view date, std::int64_t line);

 private:
  FindingsFile& out_;
  CaseIdSet ids_;
};

// Checks the values of one case as CaseChecker::CheckCase does, without the identifier check,
// on a thread that gathers the findings in `out` (FindingsFile::GatherInto) for AddGatheredCase;
// returns how many it found. The checks, in the order of their findings: the case empty, or its
// sex, its dates and the stay they give, its age, its fixed-choice codes, its leave, a newborn's
// weight and its codes.
FindingCounts CheckCaseGathered(const TSPGRec& r, const CaseLines& lines, FindingsFile& out,
                                KnownCodes known = KnownCodes::kMedstat);

// A MEDSTAT record of `type` ("MD", "MN", "MF") at `line` before the file's first "MB" record:
// its values belong to no case.
void NoteRecordBeforeCase(FindingsFile& out, std::string_view type, std::int64_t line);

// The checks of doc/checks.md by their ids.
inline constexpr std::string_view kCheckValueMissing = "VALUE_MISSING";
inline constexpr std::string_view kCheckDateUnreadable = "DATE_UNREADABLE";
inline constexpr std::string_view kCheckTimeUnreadable = "TIME_UNREADABLE";
inline constexpr std::string_view kCheckNumberUnreadable = "NUMBER_UNREADABLE";
inline constexpr std::string_view kCheckNumberNegative = "NUMBER_NEGATIVE";
inline constexpr std::string_view kCheckSexUnknown = "SEX_UNKNOWN";
inline constexpr std::string_view kCheckChoiceUnknown = "CHOICE_UNKNOWN";
inline constexpr std::string_view kCheckDiagnosisForm = "DIAGNOSIS_FORM";
inline constexpr std::string_view kCheckProcedureForm = "PROCEDURE_FORM";
inline constexpr std::string_view kCheckPrincipalDiagnosisMissing = "PRINCIPAL_DIAGNOSIS_MISSING";
inline constexpr std::string_view kCheckBirthAfterAdmission = "BIRTH_AFTER_ADMISSION";
inline constexpr std::string_view kCheckDischargeBeforeAdmission = "DISCHARGE_BEFORE_ADMISSION";
inline constexpr std::string_view kCheckAgeOutOfRange = "AGE_OUT_OF_RANGE";
inline constexpr std::string_view kCheckAgeMismatch = "AGE_MISMATCH";
inline constexpr std::string_view kCheckNewbornWeightMissing = "NEWBORN_WEIGHT_MISSING";
inline constexpr std::string_view kCheckNewbornWeightOutOfRange = "NEWBORN_WEIGHT_OUT_OF_RANGE";
inline constexpr std::string_view kCheckLeaveLongerThanStay = "LEAVE_LONGER_THAN_STAY";
inline constexpr std::string_view kCheckCaseEmpty = "CASE_EMPTY";
inline constexpr std::string_view kCheckCostWeightVersion = "COST_WEIGHT_VERSION_WITHOUT_ROWS";
inline constexpr std::string_view kCheckCostWeightVersionNotGiven = "COST_WEIGHT_VERSION_NOT_GIVEN";
inline constexpr std::string_view kCheckAutoChoosesNoVersions = "AUTO_CHOOSES_NO_VERSIONS";

}  // namespace korval
