#include "engine/case_checks.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "common/korval_global.h"
#include "csv/findings_format.h"
#include "engine/stay.h"
#include "engine/value_forms.h"

namespace korval {

namespace {

constexpr Severity kError = Severity::kError;
constexpr Severity kWarning = Severity::kWarning;

// The age range of a patient at admission, and the first days of life in which a patient counts
// as a newborn, whose admission weight the grouper needs.
constexpr std::int32_t kOldestAge = 135;
constexpr std::int32_t kNewbornDays = 28;
constexpr std::int32_t kLightestNewborn = 250;  // grams
constexpr std::string_view kAdmittedAsBirth = "3";

// The codes of the fixed-choice fields (the medical statistics' code lists). Stay before
// admission and after discharge have two-digit codes for a ward of the same hospital.
constexpr std::string_view kAdmissionTypes[] = {"1", "2", "3", "4", "5", "8", "9"};
constexpr std::string_view kStaysBefore[] = {"1", "2", "3", "4",  "5", "6",
                                             "7", "8", "9", "55", "66"};
constexpr std::string_view kDecisions[] = {"1", "2", "3", "4", "5", "8", "9"};
constexpr std::string_view kStaysAfter[] = {"0", "1", "2", "3",  "4",  "5", "6",
                                            "7", "8", "9", "44", "55", "66"};
constexpr std::string_view kTreatments[] = {"0", "1", "2", "3", "4", "5", "8", "9"};
// The codes SpiGes added: a rehabilitation clinic of another hospital and a rehabilitation unit of
// the same one before admission; a transfer back and a repatriation as admission types.
constexpr std::string_view kSpigesStaysBefore[] = {"83", "84"};
constexpr std::string_view kSpigesAdmissionTypes[] = {"6", "7"};

// An ICD-10 code without its dot: a letter, two digits, up to four more digits or letters.
bool IcdForm(std::string_view c) {
  if (c.size() < 3 || c.size() > 7 || !IsCapital(c[0]) || !IsDigit(c[1]) || !IsDigit(c[2]))
    return false;
  return std::all_of(c.begin() + 3, c.end(), [](char x) { return IsDigit(x) || IsCapital(x); });
}

// A CHOP code without its dots: a digit, then one to seven more digits or letters.
bool ChopForm(std::string_view c) {
  if (c.size() < 2 || c.size() > 8 || !IsDigit(c[0])) return false;
  return std::all_of(c.begin() + 1, c.end(), [](char x) { return IsDigit(x) || IsCapital(x); });
}

// The admission type without a second code after "^".
std::string_view FirstCode(std::string_view v) { return v.substr(0, v.find('^')); }

// "Diagnosis0" ... and "Procedure0" ..., the names of the code fields in the documentation.
template <std::size_t N>
std::array<std::string, N> Names(std::string_view stem) {
  std::array<std::string, N> names;
  for (std::size_t i = 0; i < N; ++i) names[i] = std::string(stem) + std::to_string(i);
  return names;
}

// A date-time of the stay as the engine reads it: the day, and whether the hour read too.
struct Moment {
  std::int32_t day = -1;
  bool hour = false;
};

Moment CheckMoment(FindingsFile& out, std::int64_t line, std::string_view field,
                   std::string_view v) {
  if (v.empty()) {
    out.Add(line, field, v, kCheckValueMissing, kError, "empty: the stay is read as 0");
    return {};
  }
  Moment m{DayNumber(v), false};
  if (m.day < 0) {
    out.Add(line, field, v, kCheckDateUnreadable, kError,
            "not a date YYYYMMDD from 30 December 1899 on: the stay is read as 0");
    return {};
  }
  if (v.size() == 8) return m;
  if (HourOf(v) < 0) {
    out.Add(line, field, v, kCheckTimeUnreadable, kError,
            "characters 9 and 10 are no hour 00 to 23: the stay in hours is read as 0");
    return m;
  }
  m.hour = true;
  if (v.size() > 10 && MinuteOf(v) < 0) {
    out.Add(line, field, v, kCheckTimeUnreadable, kError,
            "characters 11 and 12 are no minute 00 to 59: the minutes are read as 0");
  }
  return m;
}

// What the dates of a case tell the checks that rest on them.
struct CaseDates {
  bool birth_year_only = false;  // YYYY0000
  bool birth_read = false;       // a date YYYYMMDD
  std::int64_t birth_day = 0;
  Moment admission;
  Moment discharge;
  bool admission_read = false;
  std::int64_t admission_day = 0;
  bool birth_after_admission = false;
  StayFigures stay;  // before leave
  bool discharge_before_admission = false;
};

// A case with none of the values that make a case: an empty line or record.
bool FoundEmptyCase(const TSPGRec& r, std::int64_t line, FindingsFile& out) {
  if (!r.CaseId.empty() || !r.Sex.empty() || !r.BirthDate.empty() || !r.AdmissionDate.empty() ||
      !r.DischargeDate.empty() || !r.Diagnoses[0].empty()) {
    return false;
  }
  out.Add(line, "CaseId", r.CaseId, kCheckCaseEmpty, kError,
          "no case data (an empty line or record): grouped as an empty case (read as empty)");
  return true;
}

void CheckSex(const TSPGRec& r, std::int64_t line, FindingsFile& out) {
  if (r.Sex != "1" && r.Sex != "2") {
    out.Add(line, "Sex", r.Sex, kCheckSexUnknown, kWarning,
            "not 1 (male) or 2 (female): used as given");
  }
}

// The birth date, the admission and the discharge, and the stay they give.
CaseDates CheckDatesAndStay(const TSPGRec& r, std::int64_t line, FindingsFile& out) {
  CaseDates d;
  const std::string_view birth = r.BirthDate.view();
  d.birth_year_only =
      birth.size() >= 8 && AllDigits(birth.substr(0, 4)) && birth.substr(4, 4) == "0000";
  d.birth_read = CivilDay(birth, d.birth_day);
  if (birth.empty()) {
    out.Add(line, "BirthDate", birth, kCheckValueMissing, kError,
            "empty: read as empty (the age from it as 0)");
  } else if (!d.birth_read && !d.birth_year_only) {
    out.Add(line, "BirthDate", birth, kCheckDateUnreadable, kError,
            "not a date YYYYMMDD (YYYY0000 when only the year is known): read as given, the "
            "age from it as 0");
  }

  d.admission = CheckMoment(out, line, "AdmissionDate", r.AdmissionDate);
  d.discharge = CheckMoment(out, line, "DischargeDate", r.DischargeDate);
  const bool both_days = d.admission.day >= 0 && d.discharge.day >= 0;
  if (both_days && d.admission.hour != d.discharge.hour) {
    const bool admission_lacks = !d.admission.hour && r.AdmissionDate.size() == 8;
    const bool discharge_lacks = !d.discharge.hour && r.DischargeDate.size() == 8;
    if (admission_lacks || discharge_lacks) {
      out.Add(line, admission_lacks ? "AdmissionDate" : "DischargeDate",
              admission_lacks ? r.AdmissionDate.view() : r.DischargeDate.view(),
              kCheckTimeUnreadable, kError,
              "no hour, while the other date of the stay has one: the stay in hours is read as 0");
    }
  }

  // A finding that refutes the premise of a later check keeps that check silent: a birth after
  // the admission gives no age to compare, a discharge before the admission no stay for leave.
  d.admission_read = d.admission.day >= 0 && CivilDay(r.AdmissionDate, d.admission_day);
  if (d.birth_read && d.admission_read && d.birth_day > d.admission_day) {
    d.birth_after_admission = true;
    out.Add(line, "BirthDate", birth, kCheckBirthAfterAdmission, kWarning,
            "after the admission date: used as given");
  } else if (d.birth_year_only && d.admission.day >= 0 &&
             birth.substr(0, 4) > r.AdmissionDate.view().substr(0, 4)) {
    d.birth_after_admission = true;
    out.Add(line, "BirthDate", birth, kCheckBirthAfterAdmission, kWarning,
            "the birth year comes after the year of admission: used as given");
  }

  d.stay = ComputeStay(r.AdmissionDate, r.DischargeDate, {});
  d.discharge_before_admission =
      both_days && (d.stay.days < 1 || d.stay.hours < 0 || d.stay.minutes < 0);
  if (d.discharge_before_admission) {
    out.Add(line, "DischargeDate", r.DischargeDate, kCheckDischargeBeforeAdmission, kWarning,
            "before the admission: used as given (the stay is read as 0)");
  }
  return d;
}

// The age the SPG rules use: the one given, else the one from the birth date.
void CheckAge(const TSPGRec& r, std::int64_t line, const CaseDates& d, FindingsFile& out) {
  const bool dates_give_age =
      (d.birth_read || d.birth_year_only) && d.admission.day >= 0 && !d.birth_after_admission;
  const std::int32_t age_from_dates = dates_give_age ? AgeInYears(r.BirthDate, r.AdmissionDate) : 0;
  std::int32_t age = 0;
  if (!r.Age.empty()) {
    if (!TryStrToInt(r.Age, age)) {
      out.Add(line, "Age", r.Age, kCheckNumberUnreadable, kError,
              "not a whole number of years: read as 0");
    } else if (age < 0 || age > kOldestAge) {
      out.Add(line, "Age", r.Age, kCheckAgeOutOfRange, kWarning,
              "outside 0 to 135 years: used as given");
    } else if (dates_give_age && age != age_from_dates &&
               !(d.birth_year_only && age == age_from_dates - 1)) {
      out.Add(line, "Age", r.Age, kCheckAgeMismatch, kWarning,
              "the birth and admission dates give " + std::to_string(age_from_dates) +
                  " years: used as given");
    }
  } else if (dates_give_age && age_from_dates > kOldestAge) {
    out.Add(line, "Age", r.Age, kCheckAgeOutOfRange, kWarning,
            "empty, and the birth and admission dates give " + std::to_string(age_from_dates) +
                " years, more than 135: used as given");
  }
}

// The fixed-choice fields of admission and discharge.
void CheckChoiceCodes(const TSPGRec& r, std::int64_t line, KnownCodes known, FindingsFile& out) {
  const bool spiges_codes = known == KnownCodes::kWithSpiges;
  if (!OneOf(FirstCode(r.AdmissionType), kAdmissionTypes) &&
      !(spiges_codes && OneOf(r.AdmissionType, kSpigesAdmissionTypes))) {
    out.Add(line, "AdmissionType", r.AdmissionType, kCheckChoiceUnknown, kWarning,
            "not one of the codes 1, 2, 3, 4, 5, 8, 9: used as given");
  }
  if (!r.MbField17.empty() && !OneOf(r.MbField17, kStaysBefore) &&
      !(spiges_codes && OneOf(r.MbField17, kSpigesStaysBefore))) {
    out.Add(line, "MbField17", r.MbField17, kCheckChoiceUnknown, kWarning,
            "not one of the codes 1 to 9, 55, 66 of the stay before admission: used as given");
  }
  if (!OneOf(r.DischargeDecision, kDecisions)) {
    out.Add(line, "DischargeDecision", r.DischargeDecision, kCheckChoiceUnknown, kWarning,
            "not one of the codes 1, 2, 3, 4, 5, 8, 9: used as given");
  }
  if (!r.DischargeDestination.empty() && !OneOf(r.DischargeDestination, kStaysAfter)) {
    out.Add(line, "DischargeDestination", r.DischargeDestination, kCheckChoiceUnknown, kWarning,
            "not one of the codes 0 to 9, 44, 55, 66: used as given");
  }
  if (!r.DischargeTreatment.empty() && !OneOf(r.DischargeTreatment, kTreatments)) {
    out.Add(line, "DischargeTreatment", r.DischargeTreatment, kCheckChoiceUnknown, kWarning,
            "not one of the codes 0 to 5, 8, 9: used as given");
  }
}

// Leave, deducted from the stay.
void CheckLeave(const TSPGRec& r, std::int64_t line, const CaseDates& d, FindingsFile& out) {
  std::int32_t leave = 0;
  if (r.LeaveHours.empty()) return;
  if (!TryStrToInt(r.LeaveHours, leave)) {
    out.Add(line, "LeaveHours", r.LeaveHours, kCheckNumberUnreadable, kError,
            "not a whole number of hours: no leave is deducted (read as 0)");
  } else if (leave < 0) {
    out.Add(line, "LeaveHours", r.LeaveHours, kCheckNumberNegative, kWarning,
            "negative: used as given (it lengthens the stay)");
  } else if (d.admission.day >= 0 && d.discharge.day >= 0 && !d.discharge_before_admission) {
    const bool by_hours = d.admission.hour && d.discharge.hour;
    const std::int64_t length = by_hours ? d.stay.hours : std::int64_t{d.stay.days} * 24;
    if (leave > length) {
      out.Add(line, "LeaveHours", r.LeaveHours, kCheckLeaveLongerThanStay, kWarning,
              "longer than the stay of " + std::to_string(length) +
                  " hours: used as given (the stay after leave is read as 0)");
    }
  }
}

// Newborns: admitted as a birth, or in the first 28 days of life, need their admission weight.
void CheckNewborn(const TSPGRec& r, std::int64_t weight_line, const CaseDates& d,
                  FindingsFile& out) {
  const std::string_view weight = r.BirthWeight.view();
  const bool weight_digits = AllDigits(weight);
  if (!weight.empty() && !weight_digits) {
    out.Add(weight_line, "BirthWeight", weight, kCheckNumberUnreadable, kError,
            "not a whole number of grams: passed to the grouper as it stands");
  }
  const bool newborn = FirstCode(r.AdmissionType) == kAdmittedAsBirth ||
                       (d.birth_read && d.admission_read && d.admission_day >= d.birth_day &&
                        d.admission_day - d.birth_day < kNewbornDays);
  if (!newborn) return;
  const bool no_weight =
      weight.empty() || (weight_digits && weight.find_first_not_of('0') == std::string::npos);
  std::int32_t grams = 0;
  if (no_weight) {
    out.Add(weight_line, "BirthWeight", weight, kCheckNewbornWeightMissing, kError,
            "a newborn (admitted as a birth or in its first 28 days) without admission "
            "weight: read as 0");
  } else if (weight_digits && TryStrToInt(weight, grams) && grams < kLightestNewborn) {
    out.Add(weight_line, "BirthWeight", weight, kCheckNewbornWeightOutOfRange, kWarning,
            "admission weight of a newborn below 250 g: used as given");
  }
}

// The principal diagnosis, and the form of every diagnosis and procedure code.
void CheckCodes(const TSPGRec& r, std::int64_t codes_line, FindingsFile& out) {
  static const std::array<std::string, kDiagnosisEntries> kDiagnosisNames =
      Names<kDiagnosisEntries>("Diagnosis");
  static const std::array<std::string, kProcedureEntries> kProcedureNames =
      Names<kProcedureEntries>("Procedure");
  if (r.Diagnoses[0].empty()) {
    out.Add(codes_line, kDiagnosisNames[0], r.Diagnoses[0], kCheckPrincipalDiagnosisMissing, kError,
            "no principal diagnosis: read as empty");
  }
  // Only the entries up to the last filled one can hold a code of a wrong form.
  std::size_t diagnoses = r.Diagnoses.size();
  while (diagnoses > 0 && r.Diagnoses[diagnoses - 1].empty()) --diagnoses;
  std::size_t procedures = r.Procedures.size();
  while (procedures > 0 && r.Procedures[procedures - 1].empty()) --procedures;
  for (std::size_t i = 0; i < diagnoses; ++i) {
    const std::string_view code = r.Diagnoses[i].view();
    if (!code.empty() && !IcdForm(code)) {
      out.Add(codes_line, kDiagnosisNames[i], code, kCheckDiagnosisForm, kWarning,
              "not of the form of an ICD-10 code (a letter, two digits, up to four more): used "
              "as given");
    }
  }
  for (std::size_t i = 0; i < procedures; ++i) {
    const std::string_view code = r.Procedures[i].view();
    if (!code.empty() && !ChopForm(code)) {
      out.Add(codes_line, kProcedureNames[i], code, kCheckProcedureForm, kWarning,
              "not of the form of a CHOP code (a digit, then one to seven digits or letters): "
              "used as given");
    }
  }
}

// The checks of a case's values after the identifier check, in the order of their findings.
void CheckValues(const TSPGRec& r, const CaseLines& at, KnownCodes known, FindingsFile& out) {
  CheckSex(r, at.record, out);
  const CaseDates dates = CheckDatesAndStay(r, at.record, out);
  CheckAge(r, at.record, dates, out);
  CheckChoiceCodes(r, at.record, known, out);
  CheckLeave(r, at.record, dates, out);
  CheckNewborn(r, at.weight, dates, out);
  CheckCodes(r, at.codes, out);
}

}  // namespace

void CaseChecker::CheckCaseId(std::string_view id, std::int64_t line) {
  if (id.empty()) return;
  if (const std::int64_t first = ids_.Add(id, line); first != 0) {
    out_.Add(line, "CaseId", id, kCheckCaseIdTwice, kWarning,
             "the case identifier is also that of the case at line " + std::to_string(first) +
                 ": both cases used as given");
  }
}

FindingCounts CheckCaseGathered(const TSPGRec& r, const CaseLines& lines, FindingsFile& out,
                                KnownCodes known) {
  const std::int64_t errors = out.errors();
  const std::int64_t warnings = out.warnings();
  out.BeginCase(r.CaseId);
  if (!FoundEmptyCase(r, lines.record, out)) CheckValues(r, lines, known, out);
  return {out.errors() - errors, out.warnings() - warnings};
}

void CaseChecker::AddGatheredCase(std::string_view id, std::int64_t line, std::string_view rows,
                                  FindingCounts counts) {
  out_.BeginCase(id);
  CheckCaseId(id, line);
  out_.AddGathered(rows, counts);
}

void CaseChecker::CheckCase(const TSPGRec& r, const CaseLines& at) {
  out_.BeginCase(r.CaseId);
  if (FoundEmptyCase(r, at.record, out_)) return;
  // The first finding of a case whose identifier came before (the report relies on the order).
  CheckCaseId(r.CaseId.view(), at.record);
  CheckValues(r, at, KnownCodes::kMedstat, out_);
}

void CaseChecker::CheckGivenDrg(std::string_view drg, std::string_view stay, bool date_read,
                                std::string_view date, std::int64_t line) {
  out_.BeginCase({});
  if (drg.empty()) {
    out_.Add(line, "FinalDrg", drg, kCheckValueMissing, kError,
             "empty: no group, its cost weight is read as 0");
  }
  std::int32_t days = 0;
  if (stay.empty()) {
    out_.Add(line, "StayDays", stay, kCheckValueMissing, kError, "empty: read as 0");
  } else if (!TryStrToInt(stay, days)) {
    out_.Add(line, "StayDays", stay, kCheckNumberUnreadable, kError,
             "not a whole number of days: read as 0");
  } else if (days < 0) {
    out_.Add(line, "StayDays", stay, kCheckNumberNegative, kWarning, "negative: used as given");
  }
  std::int32_t year = 0;
  if (date_read && !TryStrToInt(date.substr(0, 4), year)) {
    out_.Add(line, "VersionDate", date, date.empty() ? kCheckValueMissing : kCheckDateUnreadable,
             kError,
             date.empty() ? "empty: the versions are chosen for the year 9999 (read as 9999)"
                          : "characters 1 to 4 are no year: the versions are chosen for the year "
                            "9999 (read as 9999)");
  }
}

void NoteRecordBeforeCase(FindingsFile& out, std::string_view type, std::int64_t line) {
  out.AddRecord(line, "RecordType", type, kCheckRecordBeforeMb, kWarning,
                "comes before the file's first MB record: belongs to no case, its values are "
                "dropped");
}

}  // namespace korval
