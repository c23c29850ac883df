/*
 * Turns one case of a SpiGes XML delivery into the fixed-field case record and reports what could
 * not be carried over unchanged. Read resets the record, names the case, sorts its elements by
 * kind and has one method per kind fill its part of the record. Values bound for the record pass
 * through ValueText, which converts them to Windows-1252 in one shared buffer, so a converted view
 * holds only until the next conversion. Diagnoses and treatments are put in the order of their ids
 * before their codes are stored. Most doubtful values bring a warning and are stored all the same.
 */
#include "engine/spiges_case.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <limits>

#include "common/korval_global.h"
#include "engine/case_line.h"
#include "engine/code_normalise.h"
#include "engine/value_forms.h"
#include "lookup/cp1252.h"

namespace korval {

namespace {

constexpr Severity kError = Severity::kError;
constexpr Severity kWarning = Severity::kWarning;

constexpr std::string_view kDiagnosisSystem = "ICD";
constexpr std::string_view kProcedureSystem = "CHOP";
// The admission type of a birth, for which ReadAdministratives takes the day of admission as the
// birth date.
constexpr std::string_view kBirth = "3";
constexpr std::int64_t kHeaviestWeight = 9999;  // grams: the four digits of the record
// The same limit as text, which is what ReadNewborn stores; it has to change together with the
// number above.
constexpr std::string_view kHeaviestWeightText = "9999";
// The last version whose attributes this reader knows.
constexpr int kLastKnownMinorVersion = 4;
// Sorts after every id that reads: ReadWhole takes at most 18 digits, so a real id cannot reach
// this value.
constexpr std::int64_t kNoId = std::numeric_limits<std::int64_t>::max();

// The attributes of Administratives that reach the case record, or decide how.
enum Slot : int {
  // The slots index the pointer table in ReadAdministratives, so they must run from 0 without
  // gaps.
  kBurnrGesv,
  kAbcFall,
  kGeschlecht,
  kAlter,
  kAlterU1,
  kWohnortMedstat,
  kNationalitaet,
  kEintrittsdatum,
  kEintrittAufenthalt,
  kEintrittsart,
  kEinwInstanz,
  kLiegeklasse,
  kAdminUrlaub,
  kAufenthaltIps,
  kBeatmung,
  kHauptleistungsstelle,
  kGrundversicherung,
  kAustrittsdatum,
  kAustrittsentscheid,
  kAustrittAufenthalt,
  kAustrittBehandlung,
  // Stays last: its value is the number of slots and the size of that table.
  kSlots,
};

struct SlotName {
  std::string_view name;
  Slot slot;
};
// Sorted by name, for the binary search.
constexpr SlotName kSlotNames[] = {
    {"abc_fall", kAbcFall},
    {"admin_urlaub", kAdminUrlaub},
    {"alter", kAlter},
    {"alter_U1", kAlterU1},
    {"aufenthalt_ips", kAufenthaltIps},
    {"austritt_aufenthalt", kAustrittAufenthalt},
    {"austritt_behandlung", kAustrittBehandlung},
    {"austrittsdatum", kAustrittsdatum},
    {"austrittsentscheid", kAustrittsentscheid},
    {"beatmung", kBeatmung},
    {"burnr_gesv", kBurnrGesv},
    {"eintritt_aufenthalt", kEintrittAufenthalt},
    {"eintrittsart", kEintrittsart},
    {"eintrittsdatum", kEintrittsdatum},
    {"einw_instanz", kEinwInstanz},
    {"geschlecht", kGeschlecht},
    {"grundversicherung", kGrundversicherung},
    {"hauptleistungsstelle", kHauptleistungsstelle},
    {"liegeklasse", kLiegeklasse},
    {"nationalitaet", kNationalitaet},
    {"wohnort_medstat", kWohnortMedstat},
};
// Catches a slot added without a name or the reverse. It does not check the sort order, and a name
// out of order could be missed by the search.
static_assert(std::size(kSlotNames) == kSlots);

// The search yields the first name that is not less than `name`, so the equality test decides
// whether it is a hit. Returns -1 for an attribute that is not in the table.
int SlotOf(std::string_view name) {
  const auto* end = std::end(kSlotNames);
  const auto* at = std::lower_bound(std::begin(kSlotNames), end, name,
                                    [](const SlotName& s, std::string_view n) { return s.name < n; });
  return at != end && at->name == name ? at->slot : -1;
}

// The office's codes of the attributes that the record carries without a check of its own.
constexpr std::string_view kCaseTypes[] = {"A", "B", "C"};
// There is no 7 in this list: a referrer of 7 is reported as unknown and still goes into the
// record. The lists below are used in the same way.
constexpr std::string_view kReferrers[] = {"1", "2", "3", "4", "5", "6", "8", "9"};
constexpr std::string_view kWardClasses[] = {"1", "2", "3", "9"};
constexpr std::string_view kMainPayers[] = {"1", "2", "3", "4", "5", "8", "9"};
constexpr std::string_view kServiceUnits[] = {"M000", "M050", "M100", "M200", "M300", "M400",
                                              "M500", "M600", "M700", "M800", "M850", "M900",
                                              "M950", "M960", "M970", "M990"};

// A whole number of digits only (the form of SpiGes integers), at most 18 of them.
bool ReadWhole(std::string_view s, std::int64_t& value) {
  // Eighteen digits always fit into 64 bits, so the loop below cannot overflow. On failure `value`
  // keeps what the caller had in it, which Order relies on for ids that do not read.
  if (!AllDigits(s) || s.size() > 18) return false;
  value = 0;
  for (char c : s) value = value * 10 + (c - '0');
  return true;
}

// A MedStat region (two capital letters and two digits, "GE03") or a four-digit number from 1000.
bool RegionForm(std::string_view v) {
  if (v.size() != 4) return false;
  if (IsCapital(v[0]) && IsCapital(v[1]) && IsDigit(v[2]) && IsDigit(v[3])) return true;
  // "1000" passes and "0999" does not.
  return AllDigits(v) && v[0] != '0';
}

// A country (ISO 3166 alpha-3) or one of the world-region codes.
bool CountryForm(std::string_view v) {
  if (v.size() == 3 && std::all_of(v.begin(), v.end(), IsCapital)) return true;
  // Of the one-digit values 9 alone passes; "8" and "123" are both refused.
  return (v.size() == 2 && AllDigits(v)) || v == "9";
}

// True when every byte of `v` is plain ASCII and none is a separator of the case text.
bool Plain(std::string_view v) {
  for (char c : v) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80 || c == '|' || c == '\r' || c == '\n') return false;
  }
  return true;
}

// Gives "Element@attribute", or the element name alone when a finding concerns the whole element.
std::string FieldName(const SpigesElement& e, std::string_view attribute) {
  std::string name(e.name);
  if (!attribute.empty()) name.append("@").append(attribute);
  return name;
}

}  // namespace

// The findings of one case, named by the element and attribute they come from, at the element's
// line.
class SpigesCaseReader::Findings {
 public:
  // Holds a reference, so the findings file must outlive this object; Read makes a new one for
  // each case.
  explicit Findings(FindingsFile& out) : out_(out) {}

  void Add(const SpigesElement& e, std::string_view attribute, std::string_view value,
           std::string_view check, Severity severity, std::string_view note) {
    out_.Add(e.place.line, FieldName(e, attribute), value, check, severity, note);
  }
  void AddAt(std::int64_t line, std::string_view field, std::string_view value,
             std::string_view check, Severity severity, std::string_view note) {
    out_.Add(line, field, value, check, severity, note);
  }

 private:
  FindingsFile& out_;
};

void CheckSpigesDocument(const SpigesDocument& d, FindingsFile& findings) {
  if (!d.has_ent_id || d.ent_id.empty()) {
    findings.AddRecord(d.place.line, "Unternehmen@ent_id", d.ent_id, kCheckSpigesAttributeMissing,
                       kWarning,
                       "the enterprise number is missing: ExtraFields 1 of every case stays empty");
  }
  // Skips the "1." in front. The minimum keeps substr from throwing on a version shorter than two
  // characters.
  const std::string_view minor = d.version.substr(std::min<std::size_t>(2, d.version.size()));
  std::int64_t number = 0;
  // "1.5" gives 5, which is above 4 and is reported; "1.4" gives 4 and passes. The numeric
  // comparison also puts "1.10" after "1.4", which a comparison of text would not.
  if (ReadWhole(minor, number) && number > kLastKnownMinorVersion) {
    findings.AddRecord(d.place.line, "Unternehmen@version", d.version, kCheckSpigesVersionNewer,
                       kWarning,
                       "a SpiGes version after 1.4: read as 1.4 (attributes that 1.4 does not "
                       "have are not read)");
  }
}

namespace {

// What a value becomes in the record's code page, and what had to change for it.
class ValueText {
 public:
  // The buffer belongs to the caller. The reader hands in its text_ each time, so even two
  // separate ValueText objects overwrite each other's result.
  ValueText(std::string& scratch) : scratch_(scratch) {}
  // The value of `a` of `e` as the case text can hold it; names every character replaced.
  template <typename AddFinding>
  std::string_view Of(std::string_view value, AddFinding add) {
    // The common case costs no copy: the view returned still points into the parsed document, not
    // into the buffer.
    if (Plain(value)) return value;
    scratch_.clear();
    const std::size_t replaced = AppendUtf8AsCp1252Replacing(value, '?', scratch_);
    std::size_t separators = 0;
    // Each separator becomes one blank, so "A|B" turns into "A B" and the length stays the same.
    // Left in, it would split the value into two fields or lines of the case text.
    for (char& c : scratch_) {
      if (c == '|' || c == '\r' || c == '\n') {
        c = ' ';
        ++separators;
      }
    }
    // Both findings wait until conversion and blanking are done, so each shows the text as it is
    // returned.
    if (replaced > 0) {
      add(scratch_, kCheckSpigesCharacter,
          std::to_string(replaced) + " character" + (replaced == 1 ? "" : "s") +
              " that Windows-1252 does not have, written as ?");
    }
    if (separators > 0) {
      add(scratch_, kCheckSpigesSeparator,
          "a |, carriage return or line feed, which the case text cannot hold, written as a blank");
    }
    return scratch_;
  }

 private:
  std::string& scratch_;
};

}  // namespace

void SpigesCaseReader::ReadAdministratives(TSPGRec& r, const SpigesElement& e, Findings& f) {
  // Null means that the attribute is absent, which differs from present but empty; the birth date
  // below depends on that difference for alter_U1.
  std::array<const SpigesAttribute*, kSlots> at{};
  for (const SpigesAttribute& a : e.attributes) {
    const int slot = SlotOf(a.name);
    // The first attribute of a name wins, and names without a slot are passed over without a
    // finding.
    if (slot >= 0 && at[static_cast<std::size_t>(slot)] == nullptr) {
      at[static_cast<std::size_t>(slot)] = &a;
    }
  }
  ValueText text(text_);
  // The value of a slot in the record's code page ("" when absent).
  auto value = [&](Slot s) -> std::string_view {
    const SpigesAttribute* a = at[static_cast<std::size_t>(s)];
    if (a == nullptr) return {};
    return text.Of(a->value, [&](std::string_view v, std::string_view check, std::string_view note) {
      f.Add(e, a->name, v, check, kWarning, note);
    });
  };
  // Converts the value of a slot, reports it if it is too long and stores it. The length is tested
  // before the assignment, while the whole value is still at hand. The view returned is that of
  // the field, not of the buffer, so it outlives later conversions and shows what the record
  // really holds.
  auto put = [&](auto& field, Slot s) {
    const std::string_view v = value(s);
    if (v.size() > field.kCapacity) {
      f.Add(e, at[static_cast<std::size_t>(s)]->name, v, kCheckSpigesValueCut, kWarning,
            "longer than the " + std::to_string(field.kCapacity) +
                " characters the case record holds: cut to " +
                std::string(v.substr(0, field.kCapacity)));
    }
    field = v;
    return field.view();
  };
  // Treats an absent and an empty attribute alike. Takes the name as an argument because an absent
  // attribute has no entry to read it from.
  auto missing = [&](Slot s, std::string_view name, Severity severity, std::string_view note) {
    const SpigesAttribute* a = at[static_cast<std::size_t>(s)];
    if (a != nullptr && !a->value.empty()) return false;
    f.Add(e, name, {}, kCheckSpigesAttributeMissing, severity, note);
    return true;
  };
  // Reads the name through the slot's pointer, so it may be called only for an attribute that is
  // present; the callers make sure of that by testing for a value first.
  auto unknown_code = [&](Slot s, std::string_view v, std::string_view what) {
    f.Add(e, at[static_cast<std::size_t>(s)]->name, v, kCheckSpigesCodeUnknown, kWarning,
          std::string("not one of the office's codes of ") + std::string(what) + ": used as given");
  };

  // When the number is missing the field is not touched and keeps what ResetCase left in it.
  if (!missing(kBurnrGesv, "burnr_gesv", kWarning, "the hospital's BUR number: MbField2 empty")) {
    put(r.MbField2, kBurnrGesv);
  }
  if (!missing(kAbcFall, "abc_fall", kWarning, "the statistics case type: MbField6 empty")) {
    const std::string_view v = put(r.MbField6, kAbcFall);
    if (!OneOf(v, kCaseTypes)) unknown_code(kAbcFall, v, "the case type (A, B, C)");
  }
  put(r.Sex, kGeschlecht);
  // This view points into r.Age and is read again for the birth date, so r.Age must not be
  // assigned in between.
  const std::string_view age = put(r.Age, kAlter);
  // Graded as an error, yet reading goes on and the rest of the record is filled.
  missing(kAlter, "alter", kError,
          "the age at admission: no birth year can be derived, the age is read as 0");
  // An empty value brings no finding here, nor for the other optional codes checked below.
  if (const std::string_view v = put(r.MbField14, kWohnortMedstat); !v.empty() && !RegionForm(v)) {
    f.Add(e, "wohnort_medstat", v, kCheckSpigesValueForm, kWarning,
          "not of the form of a MedStat region (GE03, or four digits from 1000): used as given");
  }
  if (const std::string_view v = put(r.MbField15, kNationalitaet); !v.empty() && !CountryForm(v)) {
    f.Add(e, "nationalitaet", v, kCheckSpigesValueForm, kWarning,
          "not an ISO country code (CHE) or a world-region code: used as given");
  }

  // Admission and discharge: SpiGes stops at the hour, read as minute 00.
  auto put_moment = [&](FixedText<14>& field, Slot s, std::string_view name) {
    const std::string_view v = put(field, s);
    // "2024031508" becomes "202403150800". An eight-digit date is left without a time, and digits
    // of any other length are reported but kept.
    if (v.size() == 10 && AllDigits(v)) {
      field.append("00");
    } else if (AllDigits(v) && v.size() != 8) {
      f.Add(e, name, v, kCheckSpigesValueForm, kWarning,
            "not of the form YYYYMMDDhh (or YYYYMMDD without the hour): used as given");
    }
  };
  put_moment(r.AdmissionDate, kEintrittsdatum, "eintrittsdatum");

  const std::string_view stay_before = put(r.MbField17, kEintrittAufenthalt);
  if (stay_before == "83" || stay_before == "84") {
    f.Add(e, "eintritt_aufenthalt", stay_before, kCheckSpigesCodeNew, kWarning,
          std::string(stay_before == "83" ? "a rehabilitation clinic of another hospital"
                                          : "a rehabilitation unit of the same hospital") +
              ", a code that MEDSTAT did not have: kept; the SPG rules read its first "
              "character, 8 (other), so the case does not count as transferred in");
  }
  // Also decides the birth date further down, through this same view into the record.
  const std::string_view admission_type = put(r.AdmissionType, kEintrittsart);
  if (admission_type == "6" || admission_type == "7") {
    f.Add(e, "eintrittsart", admission_type, kCheckSpigesCodeNew, kWarning,
          std::string(admission_type == "6" ? "a transfer back after more than 18 days elsewhere"
                                            : "a repatriation") +
              ", a code that MEDSTAT did not have: kept, the grouper reads it as it stands");
  }
  if (const std::string_view v = put(r.MbField19, kEinwInstanz);
      !v.empty() && !OneOf(v, kReferrers)) {
    unknown_code(kEinwInstanz, v, "the referring party");
  }
  if (const std::string_view v = put(r.MbField21, kLiegeklasse);
      !v.empty() && !OneOf(v, kWardClasses)) {
    unknown_code(kLiegeklasse, v, "the ward class");
  }
  if (const std::string_view v = put(r.MbField22, kAufenthaltIps); !v.empty() && !AllDigits(v)) {
    f.Add(e, "aufenthalt_ips", v, kCheckSpigesValueForm, kWarning,
          "not a whole number of hours in intensive care: used as given (the SPG rules take "
          "any value but empty and 0 as a stay in intensive care)");
  }
  put(r.LeaveHours, kAdminUrlaub);
  if (const std::string_view v = put(r.MbField24, kHauptleistungsstelle);
      !v.empty() && !OneOf(v, kServiceUnits)) {
    unknown_code(kHauptleistungsstelle, v, "the main service unit (M000 to M990)");
  }
  if (const std::string_view v = put(r.MbField25, kGrundversicherung);
      !v.empty() && !OneOf(v, kMainPayers)) {
    unknown_code(kGrundversicherung, v, "the main payer");
  }
  put_moment(r.DischargeDate, kAustrittsdatum, "austrittsdatum");
  put(r.DischargeDecision, kAustrittsentscheid);
  put(r.DischargeDestination, kAustrittAufenthalt);
  put(r.DischargeTreatment, kAustrittBehandlung);

  // The attribute is compared as it stands in the file; the conversion runs only for the finding.
  if (const SpigesAttribute* a = at[kBeatmung]; a != nullptr && a->value != "0") {
    f.Add(e, "beatmung", value(kBeatmung), kCheckSpigesVentilation, kWarning,
          "hours of mechanical ventilation: the grouper record has no column for them, so the "
          "grouping does not see them");
  }

  // The birth date: the data file has none, only the age (see doc/spiges.md).
  const std::string_view admitted = r.AdmissionDate.view();
  // The birth date is derived from the stored admission date, the age and the admission type, so
  // all three must be in the record before this point. If no branch below applies, BirthDate stays
  // as ResetCase left it.
  std::int64_t admission_day = 0;
  const bool admission_read = CivilDay(admitted, admission_day);
  std::int64_t years = 0;
  const bool age_read = ReadWhole(age, years);
  // For a birth the first eight characters of the admission are taken whatever the age says:
  // "202403150800" gives "20240315".
  if (admission_read && admission_type == kBirth) {
    r.BirthDate = admitted.substr(0, 8);
  } else if (admission_read && age_read && years == 0 && at[kAlterU1] != nullptr) {
    std::int64_t days = 0;
    // An empty alter_U1 ends in the else branch as well, because no number from 1 can be read from
    // it.
    if (ReadWhole(value(kAlterU1), days) && days >= 1) {
      // Day 1 is the first day of life: a child of one day was born on the day of admission.
      r.BirthDate = CivilDate(admission_day - (days == 1 ? 0 : days));
    } else {
      f.Add(e, "alter_U1", value(kAlterU1), kCheckSpigesValueUnreadable, kWarning,
            "not a whole number of days from 1: the birth date is taken as the year of admission "
            "only");
      // An admission in 2024 gives "20240000", the same form as the branch for older patients
      // writes.
      r.BirthDate = admitted.substr(0, 4);
      r.BirthDate.append("0000");
    }
  } else if (std::int32_t year = 0; admission_read && age_read &&
                                     TryStrToInt(admitted.substr(0, 4), year) && year > years) {
    // Only the year is known: month and day 0000, which makes the grouper input carry the age.
    char digits[8];
    // Age 45 at an admission in 2023 gives 1978, stored as "19780000". The test that the year
    // exceeds the age keeps the result at 1 or more, so the four digits and the closing zero fit
    // into the buffer.
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(year - years));
    r.BirthDate = digits;
    r.BirthDate.append("0000");
  }
  // With age 0 the branch above has subtracted nothing, so the admission year followed by 0000 is
  // already in place and only the finding is left to add.
  if (admission_read && age_read && years == 0 && admission_type != kBirth &&
      at[kAlterU1] == nullptr) {
    f.Add(e, "alter_U1", {}, kCheckSpigesAttributeMissing, kWarning,
          "the age in days of a child under one year: the birth date is taken as the year of "
          "admission only");
  }
}

// Prefers the weight at admission and falls back to the weight at birth when the first is absent
// or empty. With neither, the record is left alone and no finding is added here.
void SpigesCaseReader::ReadNewborn(TSPGRec& r, const SpigesElement& e, Findings& f) {
  const SpigesAttribute* weight = e.Find("aufnahmegewicht");
  if (weight == nullptr || weight->value.empty()) weight = e.Find("geburtsgewicht");
  if (weight == nullptr || weight->value.empty()) return;
  ValueText text(text_);
  const std::string_view v =
      text.Of(weight->value, [&](std::string_view t, std::string_view check, std::string_view note) {
        f.Add(e, weight->name, t, check, kWarning, note);
      });
  std::int64_t grams = 0;
  // 10250 is stored as 9999 instead of losing a digit. Text that is not a number fails ReadWhole
  // and goes on to be stored as it stands.
  if (ReadWhole(v, grams) && grams > kHeaviestWeight) {
    f.Add(e, weight->name, v, kCheckSpigesWeightTooHeavy, kWarning,
          "more than the 9999 g that the four digits of the case record hold: read as 9999");
    r.BirthWeight = kHeaviestWeightText;
    return;
  }
  r.BirthWeight = v;
  // Fills up to the fixed width of the field: "850" becomes "0850".
  r.BirthWeight.ZeroPadLeft(kBirthWeightDigits);
}

// Orders the codes by their ids as numbers (equal ids in file order, missing or unreadable ids
// last), naming ids that do not read, repeat or (with `from_one`) do not run 1, 2, 3 ...
void SpigesCaseReader::Order(std::vector<Code>& codes, std::string_view id_name, bool from_one,
                             Findings& f) {
  for (Code& c : codes) {
    const SpigesAttribute* a = c.element->Find(id_name);
    if (a == nullptr || a->value.empty()) {
      f.Add(*c.element, id_name, {}, kCheckSpigesAttributeMissing, kWarning,
            "no id: put after the codes with ids, in the order of the file");
    } else if (!ReadWhole(a->value, c.id) || c.id < 1) {
      // Needed for an id such as "0", which ReadWhole has already written into c.id; without the
      // reset it would sort first instead of last.
      c.id = kNoId;
      text_.clear();
      AppendUtf8AsCp1252Replacing(a->value, '?', text_);
      f.Add(*c.element, id_name, text_, kCheckSpigesValueUnreadable, kWarning,
            "not a whole number from 1: put after the codes with ids, in the order of the file");
    }
  }
  // Stability keeps the file order among equal ids, and so also among the codes without a usable
  // id, which all share kNoId.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const Code& a, const Code& b) { return a.id < b.id; });
  std::int64_t expected = 1;
  // Ends at the first code without a usable id; sorting has put those at the end and they have no
  // place in the sequence.
  for (std::size_t i = 0; i < codes.size() && codes[i].id != kNoId; ++i) {
    const bool repeated = i > 0 && codes[i - 1].id == codes[i].id;
    // A repeated id is not also called a gap. For treatments `from_one` is false, so only repeats
    // are reported there.
    const bool gap = from_one && !repeated && codes[i].id != expected;
    if (repeated || gap) {
      f.Add(*codes[i].element, id_name, std::to_string(codes[i].id), kCheckSpigesIdSequence,
            kWarning,
            repeated ? "the id of an earlier element of the case: both read, in the order of the "
                       "file"
                     : "the ids do not run 1, 2, 3 ... without gaps: read in the order of the ids, "
                       "closed up");
      // A list yields at most one finding of this kind: for 1, 2, 4, 4 it names the gap at the
      // first 4, and the repeat goes unnamed.
      break;
    }
    ++expected;
  }
}

void SpigesCaseReader::ReadDiagnoses(TSPGRec& r, const CodeMaps& maps, Findings& f) {
  // Has to run first, because the choice of the starting entry looks only at the front of the
  // list.
  Order(diagnoses_, "diagnose_id", true, f);
  cut_codes_.clear();
  const SpigesElement* first_cut = nullptr;
  // Entry 0 is the principal diagnosis, id 1; without one it stays empty.
  int entry = !diagnoses_.empty() && diagnoses_[0].id == 1 ? 0 : 1;
  for (const Code& c : diagnoses_) {
    const SpigesElement& e = *c.element;
    const SpigesAttribute* code = e.Find("diagnose_kode");
    if (code == nullptr || code->value.empty()) {
      f.Add(e, "diagnose_kode", {}, kCheckSpigesAttributeMissing, kWarning,
            "a diagnosis without its code: not read");
      // Keeps entry 0 empty when the principal diagnosis has no code; otherwise the next diagnosis
      // would move up and be grouped as the principal one.
      if (c.id == 1) entry = 1;
      continue;
    }
    ValueText text(text_);
    // Copied out of the shared buffer, since the marks are removed from it in place.
    std::string v(text.Of(code->value, [&](std::string_view t, std::string_view check,
                                           std::string_view note) {
      f.Add(e, "diagnose_kode", t, check, kWarning, note);
    }));
    // The marks of dagger, star and exclamation codes are never part of a SpiGes code.
    const std::size_t marked = v.find_first_of("\x86*!");
    // The byte 0x86 is the dagger in Windows-1252, so this search works only on converted text; in
    // UTF-8 the dagger is a sequence of three bytes.
    if (marked != std::string::npos) {
      f.Add(e, "diagnose_kode", v, kCheckSpigesCodeMark, kWarning,
            "the code carries a mark (\x86, * or !) that SpiGes codes leave out: read without it");
      // "A170*" is read as "A170".
      v.erase(std::remove_if(v.begin(), v.end(),
                             [](char x) { return x == '\x86' || x == '*' || x == '!'; }),
              v.end());
    }
    if (const SpigesAttribute* addition = e.Find("diagnose_zusatz");
        addition != nullptr && !addition->value.empty()) {
      f.Add(e, "diagnose_zusatz", addition->value, kCheckSpigesAdditionNotCarried, kWarning,
            "the code it belongs to: the case text has no place for the link, the code is read "
            "as a diagnosis of its own");
    }
    // The entries run from 0 to 50. Without a diagnosis of id 1 the filling starts at 1, so one
    // code less fits in.
    if (entry >= kFullLayoutDiagnoses) {
      if (first_cut == nullptr) first_cut = &e;
      if (!cut_codes_.empty()) cut_codes_.push_back(' ');
      cut_codes_.append(v);
      continue;
    }
    StoreNormalisedDiagnosis(maps, v, r.Diagnoses[static_cast<std::size_t>(entry)]);
    ++entry;
  }
  // One finding covers the whole surplus: it stands at the line of the first code left out and
  // lists the codes separated by blanks.
  if (first_cut != nullptr) {
    f.Add(*first_cut, "diagnose_kode", cut_codes_, kCheckSpigesCodesCut, kWarning,
          "more diagnoses than the 51 of the case text: these codes are not used");
  }
  r.DiagnosisSystem = kDiagnosisSystem;
  // Comes after the loop, so that the rule is given the record with its diagnoses already stored.
  ApplyZCodeRule(maps, r);
}

void SpigesCaseReader::ReadTreatments(TSPGRec& r, const CodeMaps& maps, Findings& f) {
  // The ids here need not start at 1 or be free of gaps; they only set the order.
  Order(treatments_, "behandlung_id", false, f);
  cut_codes_.clear();
  const SpigesElement* first_cut = nullptr;
  int entry = 0;
  for (const Code& c : treatments_) {
    const SpigesElement& e = *c.element;
    const SpigesAttribute* code = e.Find("behandlung_chop");
    if (code == nullptr || code->value.empty()) {
      f.Add(e, "behandlung_chop", {}, kCheckSpigesAttributeMissing, kWarning,
            "a treatment without its code: not read");
      // A treatment without a code takes up no entry, so the next one with a code becomes the
      // principal treatment. This differs from the diagnoses, where entry 0 is kept free.
      continue;
    }
    ValueText text(text_);
    const std::string v(text.Of(code->value, [&](std::string_view t, std::string_view check,
                                                 std::string_view note) {
      f.Add(e, "behandlung_chop", t, check, kWarning, note);
    }));
    if (entry >= kFullLayoutProcedures) {
      if (first_cut == nullptr) first_cut = &e;
      if (!cut_codes_.empty()) cut_codes_.push_back(' ');
      cut_codes_.append(v);
      continue;
    }
    StoreNormalisedProcedure(maps, v, r.Procedures[static_cast<std::size_t>(entry)]);
    // `entry` is raised only at the end of the loop, so this holds for exactly the one treatment
    // stored as principal.
    if (entry == 0) {
      // The begin of the principal treatment stands where MEDSTAT put the value after the
      // principal procedure; it is carried as it stands.
      if (const SpigesAttribute* begin = e.Find("behandlung_beginn"); begin != nullptr) {
        const std::string_view b =
            text.Of(begin->value, [&](std::string_view t, std::string_view check,
                                      std::string_view note) {
              f.Add(e, "behandlung_beginn", t, check, kWarning, note);
            });
        if (b.size() > r.ProcedureExtra.kCapacity) {
          f.Add(e, "behandlung_beginn", b, kCheckSpigesValueCut, kWarning,
                "longer than the 12 characters the case record holds: cut");
        }
        r.ProcedureExtra = b;
      }
    }
    ++entry;
  }
  if (first_cut != nullptr) {
    f.Add(*first_cut, "behandlung_chop", cut_codes_, kCheckSpigesCodesCut, kWarning,
          "more treatments than the 100 of the case text: these codes are not used");
  }
  r.ProcedureSystem = kProcedureSystem;
}

bool SpigesCaseReader::Read(const RunSettings& settings, const SpigesCase& c, CaseWork& work,
                            FindingsFile& out, CaseLines& lines) {
  // The record is used again from case to case. Fields that the methods below skip rely on this
  // reset to not show values of the case before.
  ResetCase(work);
  TSPGRec& r = work.CaseRecord;
  const CodeMaps maps = CodeMapsOf(settings, work);
  Findings f(out);

  // The case identifier first: the findings of the case are named by it.
  if (c.has_fall_id) {
    ValueText text(text_);
    // The conversion runs here with a callback that drops its findings, because the case has not
    // been begun yet and they could not be filed under it.
    r.CaseId = text.Of(c.fall_id, [](std::string_view, std::string_view, std::string_view) {});
    // Taken from the field and not from the file, so both hold the same text even when the
    // identifier was cut.
    r.CaseIdCopy = r.CaseId.view();
  }
  out.BeginCase(r.CaseId);
  // Presents the case itself as an element, so that findings on its own attributes take the same
  // route and read "Fall@fall_id".
  const SpigesElement fall{SpigesTable::kOther, "Fall", c.place, -1, c.attributes};
  if (!c.has_fall_id || c.fall_id.empty()) {
    f.Add(fall, "fall_id", {}, kCheckSpigesAttributeMissing, kWarning,
          "the case has no identifier: its result line has none either");
  } else {
    ValueText text(text_);
    // The same conversion a second time, now that the case has begun, to report what was replaced.
    const std::string_view id = text.Of(c.fall_id, [&](std::string_view v, std::string_view check,
                                                       std::string_view note) {
      f.Add(fall, "fall_id", v, check, kWarning, note);
    });
    if (id.size() > r.CaseId.kCapacity) {
      f.Add(fall, "fall_id", id, kCheckSpigesValueCut, kWarning,
            "longer than the 128 characters the case record holds: cut");
    }
  }

  const SpigesElement* administratives = nullptr;
  const SpigesElement* newborn = nullptr;
  // The lists are members that keep their storage between cases, so entries of the previous case,
  // with pointers into its elements, have to go first.
  diagnoses_.clear();
  treatments_.clear();
  for (const SpigesElement& e : c.elements) {
    switch (e.table) {
      case SpigesTable::kAdministratives:
      case SpigesTable::kNeugeborene: {
        // A reference to one of the two pointers above, so that one piece of code keeps the first
        // element of either kind and reports a later one.
        const SpigesElement*& first =
            e.table == SpigesTable::kAdministratives ? administratives : newborn;
        if (first == nullptr) {
          first = &e;
        } else {
          f.Add(e, {}, {}, kCheckSpigesElementTwice, kWarning,
                "a second element of this kind in the case: not read (the first one is)");
        }
        break;
      }
      case SpigesTable::kDiagnose:
        // The pointer leads into c.elements, so the case must stay unchanged while it is read. The
        // id stays kNoId until Order reads it.
        diagnoses_.push_back({&e, kNoId, diagnoses_.size()});
        break;
      case SpigesTable::kBehandlung:
        treatments_.push_back({&e, kNoId, treatments_.size()});
        break;
      case SpigesTable::kOther:
        f.Add(e, {}, {}, kCheckSpigesElementUnknown, kWarning,
              "an element this reader does not know: not read");
        break;
      default:
        break;  // the parts that grouping does not read
    }
  }

  const std::int64_t case_line = c.place.line;
  // Set for all three before the early return, so the caller gets usable lines even for a case
  // that is refused.
  lines = {case_line, case_line, case_line};
  if (administratives == nullptr) {
    f.AddAt(case_line, "Fall", r.CaseId, kCheckSpigesCaseWithoutAdministratives, kError,
            "no Administratives element (a partial delivery): the case cannot be grouped and has "
            "no result line");
    // At this point nothing but the case identifier has been filled in since the reset.
    return false;
  }

  r.LayoutTag = kFullLayoutTag;
  r.WriterTag = kMedstatWriterTag;
  r.InputKind = kSpigesInputKind;
  lines.record = administratives->place.line;
  lines.weight = lines.record;
  // Must stay ahead of ReadDiagnoses, which sorts the list: here the front is still the first
  // diagnosis in the file, afterwards it is the one with the lowest id.
  lines.codes = diagnoses_.empty() ? lines.record : diagnoses_.front().element->place.line;
  ReadAdministratives(r, *administratives, f);
  if (newborn != nullptr) {
    // Replaces the line of Administratives, which stands for the weight as long as the case has no
    // Neugeborene element.
    lines.weight = newborn->place.line;
    ReadNewborn(r, *newborn, f);
  }
  ReadDiagnoses(r, maps, f);
  ReadTreatments(r, maps, f);

  // The site and the enterprise, carried into every result line.
  ValueText text(text_);
  if (c.site != nullptr) {
    // Built like `fall` above, to name findings "Standort@burnr".
    const SpigesElement site{SpigesTable::kOther, "Standort", c.site->place, -1,
                             c.site->attributes};
    if (!c.site->has_burnr || c.site->burnr.empty()) {
      f.Add(site, "burnr", {}, kCheckSpigesAttributeMissing, kWarning,
            "the site's BUR number: ExtraFields 0 of the case stays empty");
    } else {
      r.ExtraFields[0] = text.Of(c.site->burnr, [&](std::string_view v, std::string_view check,
                                                    std::string_view note) {
        f.Add(site, "burnr", v, check, kWarning, note);
      });
    }
  }
  if (c.document != nullptr && c.document->has_ent_id) {
    // Characters replaced in the enterprise number bring no finding in the case, since the
    // callback is empty.
    r.ExtraFields[1] = text.Of(c.document->ent_id,
                               [](std::string_view, std::string_view, std::string_view) {});
  }
  return true;
}

}  // namespace korval
