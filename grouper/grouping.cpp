/*
 * Groups one fixed-width record: GroupRecord decodes the input into a GroupedCase, picks a DRG and
 * writes the output record. ReadGrouperCase derives what the rules test (codes, levels, counts,
 * sex, age and weight), and ChooseDrg then takes the first rule whose conditions all hold, or the
 * default. The GroupedCase is a work area that can be passed again for the next record, because
 * reading sets each member that the later steps use.
 */
#include "grouper/grouping.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace korval {

namespace {

bool IsPad(char c) { return static_cast<unsigned char>(c) <= 32; }

// The field's text without the blanks (and control bytes) around it.
std::string_view Trimmed(const char* record, std::size_t offset, std::size_t width) {
  std::string_view t(record + offset, width);
  while (!t.empty() && IsPad(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsPad(t.back())) t.remove_suffix(1);
  return t;
}

// True when the 10 bytes of a code position are all blanks: most positions of a record are.
bool BlankCode(const char* p) {
  // memcpy reads the words without any demand on alignment, and since the compared bytes are all
  // alike, byte order plays no part. A position filled with control bytes is not caught here;
  // Trimmed empties it later.
  static_assert(kCodeWidth == 10);
  std::uint64_t head;
  std::uint16_t tail;
  std::memcpy(&head, p, 8);
  std::memcpy(&tail, p + 8, 2);
  return head == 0x2020202020202020ull && tail == 0x2020u;
}

// A whole number of digits only; -1 when the text is empty or holds anything else.
std::int32_t Number(std::string_view t) {
  // -1 cannot be mistaken for a number that was read, because a sign is refused.
  if (t.empty()) return -1;
  std::int32_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

struct Date {
  int year, month, day;
};

// A DD/MM/YYYY date; false when the text is not one or no valid calendar date.
bool ReadDate(const char* text, Date& date) {
  // A non-digit gives -1, which the range tests below refuse. The text needs ten readable bytes
  // but no terminator.
  auto digits = [&](int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  if (text[2] != '/' || text[5] != '/') return false;
  date = {digits(6, 4), digits(3, 2), digits(0, 2)};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 29/02/2000 is accepted, but 29/02/1900 is not: 1900 divides by 100 and not by 400, so its
  // February has 28 days.
  bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  return date.day <= days;
}

// Whole years from the birth date to the admission date, or -1.
std::int32_t AgeFromDates(const char* record) {
  Date birth, admission;
  if (!ReadDate(record + kInBirthDate.offset(), birth) ||
      !ReadDate(record + kInAdmissionDate.offset(), admission))
    return -1;
  // The year difference is one too many before the birthday: born 15/06/1960 and admitted
  // 14/06/2020 gives 60, then 59. An admission before the birth ends as -1.
  int age = admission.year - birth.year;
  if (admission.month < birth.month || (admission.month == birth.month && admission.day < birth.day))
    --age;
  return age < 0 ? -1 : age;
}

bool AnyMatches(const CodeTable& codes, const CodeKey* keys, int from, int last) {
  // With no code at all `last` is -1 and the loop does not run. Blank positions between codes hold
  // empty keys, which match nothing.
  for (int i = from; i <= last; ++i)
    if (codes.Matches(keys[i])) return true;
  return false;
}

bool Holds(const RuleCondition& condition, const GroupedCase& c) {
  using K = RuleCondition::Kind;
  switch (condition.kind) {
    case K::kPrincipalDiagnosis:
      // Without a principal diagnosis this fails even for the list "*".
      return condition.codes->Matches(c.diagnoses[0]);
    case K::kSecondaryDiagnosis:
      return AnyMatches(*condition.codes, c.diagnoses, 1, c.last_diagnosis);
    case K::kProcedure:
      return AnyMatches(*condition.codes, c.procedures, 0, c.last_procedure);
    case K::kSex:
      return condition.sexes.find(c.sex) != std::string::npos;
    case K::kAge:
      // An unknown age is -1 and fails the condition whatever its range; weight works the same
      // way.
      return c.age >= 0 && condition.range.Contains(c.age);
    case K::kWeight:
      return c.weight >= 0 && condition.range.Contains(c.weight);
    case K::kMaxDiagnosisLevel:
      return condition.range.Contains(c.max_diagnosis_level);
    case K::kMaxProcedureLevel:
      return condition.range.Contains(c.max_procedure_level);
    case K::kProcedureCount:
      return condition.range.Contains(c.procedure_count);
  }
  return false;
}

// Writes one level digit per position up to the last coded one; later positions stay blank.
void WriteLevels(char* out, const GrouperField& field, const std::uint8_t* levels, int last) {
  // No coded position (`last` is -1) writes nothing. Levels 0, 3, 0 with `last` 2 write "030", and
  // a blank position before the last coded one also shows '0'.
  const int n = std::min(last + 1, field.width);
  for (int i = 0; i < n; ++i) out[field.offset() + static_cast<std::size_t>(i)] =
      static_cast<char>('0' + levels[i]);
}

}  // namespace

void ReadGrouperCase(const GrouperDictionary& dict, const char* record, GroupedCase& c) {
  c.last_diagnosis = -1;
  c.max_diagnosis_level = 0;
  for (int i = 0; i < kInDiagnosisCount; ++i) {
    const std::size_t at = kInDiagnoses.offset() + static_cast<std::size_t>(i * kCodeWidth);
    if (BlankCode(record + at)) {
      // The key and the level must be cleared, or those of the previous record would stay in a
      // reused work area.
      c.diagnoses[i] = CodeKey{};
      c.diagnosis_levels[i] = 0;
      continue;
    }
    std::string_view code = Trimmed(record, at, kCodeWidth);
    c.diagnoses[i] = CodeKey::From(code);
    std::uint8_t level = 0;
    if (!code.empty()) {
      c.last_diagnosis = i;
      // The principal diagnosis is never a complication of itself.
      if (i > 0) dict.diagnosis_levels.Find(c.diagnoses[i], level);
    }
    c.diagnosis_levels[i] = level;
    c.max_diagnosis_level = std::max<std::int32_t>(c.max_diagnosis_level, level);
  }
  c.last_procedure = -1;
  c.max_procedure_level = 0;
  c.procedure_count = 0;
  for (int i = 0; i < kInProcedureCount; ++i) {
    const std::size_t at = kInProcedures.offset() + static_cast<std::size_t>(i * kCodeWidth);
    if (BlankCode(record + at)) {
      c.procedures[i] = CodeKey{};
      c.procedure_levels[i] = 0;
      continue;
    }
    std::string_view code = Trimmed(record, at, kCodeWidth);
    c.procedures[i] = CodeKey::From(code);
    std::uint8_t level = 0;
    if (!code.empty()) {
      c.last_procedure = i;
      dict.procedure_levels.Find(c.procedures[i], level);
    }
    c.procedure_levels[i] = level;
    c.max_procedure_level = std::max<std::int32_t>(c.max_procedure_level, level);
    // Counts only procedures with a level above 0, while last_procedure takes in every coded one.
    if (level > 0) ++c.procedure_count;
  }
  c.sex = record[kInSex.offset()];
  c.age = Number(Trimmed(record, kInAge.offset(), kInAge.width));
  // The age field comes first; the dates are read only when it holds no number.
  if (c.age < 0) c.age = AgeFromDates(record);
  c.weight = Number(Trimmed(record, kInWeight.offset(), kInWeight.width));
}

const std::array<char, 3>& ChooseDrg(const GrouperDictionary& dict, const GroupedCase& c) {
  auto holds = [&c](const DrgRule& rule) {
    for (const RuleCondition& condition : rule.conditions) {
      if (!Holds(condition, c)) return false;
    }
    return true;
  };
  // Only the rules whose principal-diagnosis list can take the case's first byte, in order.
  const std::size_t b =
      c.diagnoses[0].empty() ? 256 : static_cast<std::size_t>(c.diagnoses[0].head & 0xFFu);
  // The list keeps the order of the rules, so the first one that holds is also the first in the
  // dictionary. The DRG returned is a reference into `dict`.
  for (std::uint32_t r : dict.RulesForPrincipalByte(b)) {
    if (holds(dict.rules[r])) return dict.rules[r].drg;
  }
  return dict.default_drg;
}

void GroupRecord(const GrouperDictionary& dict, const char* in, char* out, GroupedCase& work) {
  ReadGrouperCase(dict, in, work);
  std::memcpy(out, in, kOutInputCopy.width);
  // The blanks must be laid before the DRG and the levels are written, because WriteLevels leaves
  // the positions after the last code as it finds them.
  std::memset(out + kOutInputCopy.width, ' ', kTabOutputRecordSize - kOutInputCopy.width);
  std::memcpy(out + kOutDrg.offset(), ChooseDrg(dict, work).data(), kOutDrg.width);
  WriteLevels(out, kOutDiagnosisLevels, work.diagnosis_levels, work.last_diagnosis);
  WriteLevels(out, kOutProcedureLevels, work.procedure_levels, work.last_procedure);
}

}  // namespace korval
