/*
 * Writes a file of invented hospital cases, as MEDSTAT records or as SpiGes XML, for tests and
 * timings. MedstatGenMain parses the command line into options; GenerateMedstat loads the code
 * pools, opens the output and runs a Generator. For each case Generator::Draw fills a
 * GeneratedCase from a random stream that depends only on seed and index, and then one of the two
 * writers puts it out through Output. The writers draw nothing themselves, so both formats show
 * the same cases. The order of the draws is part of the result: a draw added or moved changes all
 * that follow it in the case.
 */
#include "tools/medstat_gen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/platform.h"
#include "common/staged_file.h"
#include "common/text_file.h"
#include "engine/medstat_layout.h"
#include "lookup/index_meta.h"
#include "tools/medstat_gen_codes.h"
#include "tools/tool_requests.h"

namespace korval {

namespace {

// SplitMix64: small, fast and the same on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state only ever grows by a fixed step, wrapping at 64 bits; the mixing below works on a
    // copy. Neighbouring states therefore still give unrelated numbers.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::uint32_t Below(std::uint32_t n) {
    // Scales the upper 32 bits by n instead of taking a remainder: with n = 100 an upper half of
    // 0x80000000 gives 50. The result stays below n, and n = 0 gives 0.
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }
  // Both ends are included, and low must not be above high. Between(-300, 300) draws from 601
  // values.
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }
  bool PerMille(int p) { return Below(1000) < static_cast<std::uint32_t>(p); }
  bool Percent(int p) { return Below(100) < static_cast<std::uint32_t>(p); }

 private:
  std::uint64_t state_;
};

// A value with its weight; Pick draws one in proportion to the weights.
template <typename T>
struct Weighted {
  T value;
  int weight;
};

// Makes exactly one draw, then walks down the table. For the case types (94, 4, 2) a draw of 95
// passes "A", leaves 1 and so picks "B". The weights need a sum above 0, not any fixed total.
template <typename T, std::size_t N>
T Pick(Random& rng, const Weighted<T> (&table)[N]) {
  int total = 0;
  for (const auto& w : table) total += w.weight;
  int r = static_cast<int>(rng.Below(static_cast<std::uint32_t>(total)));
  for (const auto& w : table) {
    if (r < w.weight) return w.value;
    r -= w.weight;
  }
  // The draw is below the total, so the loop has returned by now; this line only gives the
  // function an end.
  return table[N - 1].value;
}

template <typename T>
const T& PickFrom(Random& rng, const std::vector<T>& pool) {
  // The pool must not be empty: Below(0) gives 0, and there would be no element 0.
  return pool[rng.Below(static_cast<std::uint32_t>(pool.size()))];
}

// Days since 1 January 1970 and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last. 1 January 2010 becomes year 2009 with day 306 of that year, and the result is
  // 14610.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  // Years within a 400-year era of 146097 days, 0 to 399; the adjustment for negative years in the
  // line above keeps it from going below 0.
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil: 14610 gives era 5, year 9 of it, day 306, month index 10 from
// March, and so 1 January 2010.
Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  // Takes out the leap days passed so far before dividing by 365, so that the last day of a leap
  // year does not count as a new year.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(yoe + era * 400) + (m <= 2), m, d};
}

// The case file's writer with the generator's number and date forms.
class Output {
 public:
  // Keeps a reference, so the TextWriter must outlive this object.
  explicit Output(TextWriter& out) : out_(out) {}

  void Text(std::string_view s) { out_.Write(s); }
  void Field(std::string_view s) { out_.Field(s); }
  // A number with at least `width` digits (leading zeros).
  void Number(std::uint64_t v, int width = 1) {
    // Digits are collected from the last to the first and then reversed. 24 places hold the 20
    // digits of the largest 64-bit value; width must not exceed 24. Zero still gives one digit, as
    // the loop runs at least once.
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n < width) digits[n++] = '0';
    std::reverse(digits, digits + n);
    out_.Write(std::string_view(digits, static_cast<std::size_t>(n)));
  }
  void NumberField(std::uint64_t v, int width = 1) {
    Number(v, width);
    out_.Write('|');
  }
  // Writes eight digits and no separator; the MEDSTAT writers add the "|" themselves, while SpiGes
  // uses the date inside quotes.
  void Date(std::int64_t day) {
    Civil c = CivilFromDays(day);
    Number(static_cast<std::uint64_t>(c.year), 4);
    Number(static_cast<std::uint64_t>(c.month), 2);
    Number(static_cast<std::uint64_t>(c.day), 2);
  }
  // YYYYMMDDhhmm of a moment in minutes since 1 January 1970.
  void DateTime(std::int64_t minute) {
    // Minute 21038475 is day 14610 and 75 minutes, written as 201001010115. The moment must not be
    // negative, because the remainders are cast to unsigned.
    Date(minute / 1440);
    Number(static_cast<std::uint64_t>(minute % 1440 / 60), 2);
    Number(static_cast<std::uint64_t>(minute % 60), 2);
  }
  void EndLine() { out_.LineEnd(); }

 private:
  TextWriter& out_;
};

// Upper limits of what is drawn for a case, whatever the layout; lists too long for the "MB"
// record make Draw ask for an "MD" record.
constexpr int kMaxDiagnoses = 20;
constexpr int kMaxProcedures = 99;

// A hospital: its BUR number, its site as MEDSTAT writes it (MB field 3) and as SpiGes does (the
// site's own BUR number), its canton.
struct Hospital {
  std::string_view id, site, canton, spiges_site;
};
// The order and number of the entries matter: the first draw of each case is an index into this
// table, and the SpiGes file lists its sites in this order.
constexpr Hospital kHospitals[] = {{"62300001", "00101", "ZH", "62300011"},
                                   {"62300017", "00102", "BE", "62300021"},
                                   {"62300025", "00304", "LU", "62300031"},
                                   {"62300040", "02201", "VD", "62300041"},
                                   {"62300058", "02102", "TI", "62300051"}};
// The enterprise that the SpiGes file of the generated cases belongs to.
constexpr std::string_view kSpigesEnterprise = "900000001";
// Ends inside the ent_id attribute; GenerateMedstat adds the enterprise number and closes the tag.
constexpr std::string_view kSpigesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Unternehmen xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" version=\"1.4\" ent_id=\"";
constexpr std::string_view kRegions[] = {"8001", "3011", "6003", "1004", "6900", "9000", "4051"};

enum class AgeGroup { kNewborn, kChild, kAdult, kElder };

// Weights in thousandths: 9% newborns, 8% children, 47% adults and 36% elders.
constexpr Weighted<AgeGroup> kAgeGroups[] = {{AgeGroup::kNewborn, 90},
                                             {AgeGroup::kChild, 80},
                                             {AgeGroup::kAdult, 470},
                                             {AgeGroup::kElder, 360}};
// Where the patient was before admission; how the patient came.
constexpr Weighted<std::string_view> kStayBefore[] = {{"1", 80}, {"2", 5}, {"3", 3}, {"4", 3},
                                                      {"5", 2},  {"6", 5}, {"8", 1}, {"9", 1}};
// "3" is missing on purpose of the draw: Draw sets it for newborns only.
constexpr Weighted<std::string_view> kAdmissionTypes[] = {{"1", 45}, {"2", 45}, {"4", 3},
                                                          {"5", 3},  {"8", 2},  {"9", 2}};
constexpr Weighted<std::string_view> kReferrers[] = {{"1", 20}, {"2", 15}, {"3", 40}, {"4", 15},
                                                     {"5", 5},  {"8", 4},  {"9", 1}};
constexpr Weighted<std::string_view> kWardClasses[] = {{"1", 80}, {"2", 15}, {"3", 5}};
constexpr Weighted<std::string_view> kCaseTypes[] = {{"A", 94}, {"B", 4}, {"C", 2}};
// Discharge decision (5: died), stay after discharge (4, 5, 6: transfers) and treatment after it.
constexpr Weighted<std::string_view> kDecisions[] = {{"1", 88}, {"2", 4}, {"3", 4},
                                                     {"4", 1},  {"8", 2}, {"9", 1}};
constexpr Weighted<std::string_view> kDestinations[] = {
    {"1", 78}, {"2", 5}, {"3", 4}, {"4", 1}, {"5", 3}, {"6", 5}, {"7", 1}, {"8", 2}, {"9", 1}};
constexpr Weighted<std::string_view> kTreatments[] = {{"1", 40}, {"2", 35}, {"3", 10}, {"4", 8},
                                                      {"5", 5},  {"8", 1},  {"9", 1}};
// Diagnoses per case, 1 to 20 (index + 1).
constexpr Weighted<int> kDiagnosisCounts[] = {
    {1, 140}, {2, 120}, {3, 110}, {4, 100}, {5, 90},  {6, 80},  {7, 70}, {8, 60}, {9, 50}, {10, 40},
    {11, 30}, {12, 25}, {13, 20}, {14, 18}, {15, 14}, {16, 11}, {17, 8}, {18, 6}, {19, 4}, {20, 4}};

struct CaseCodes {
  std::vector<std::string> diagnoses;
  std::vector<std::string> procedures;
};

// A code from the tables (when there are any) or from the built-in pool; now and then written
// with a dot, as codes are printed, so that the readers meet dotted codes too.
void DrawCode(Random& rng, const std::vector<std::string>& tables,
              const std::vector<std::string>& builtin, std::size_t dot_after, std::string& code) {
  // Without table codes the Percent draw is skipped, so the loaded tables, like the seed, decide
  // how a case turns out.
  const std::string& c =
      !tables.empty() && rng.Percent(50) ? PickFrom(rng, tables) : PickFrom(rng, builtin);
  code = c;
  // The code must be longer than dot_after, so a dot is never the last character. With 2, "8151"
  // becomes "81.51"; a code that already has a dot is left alone.
  if (code.size() > dot_after && code.find('.') == std::string::npos && rng.Percent(8)) {
    code.insert(dot_after, 1, '.');
  }
}

// Of 1000 cases about 300 have no procedure, 630 have 1 to 10, 60 have 11 to 30 and 10 have 31 to
// 99. The rare long lists exercise the "MD" record.
int DrawProcedureCount(Random& rng) {
  int r = static_cast<int>(rng.Below(1000));
  if (r < 300) return 0;
  if (r < 930) {
    // 1 to 10, fewer the more.
    int n = 1;
    while (n < 10 && rng.Percent(62)) ++n;
    return n;
  }
  if (r < 990) return rng.Between(11, 30);
  return rng.Between(31, kMaxProcedures);
}

// One invented case, drawn once and written in either format.
struct GeneratedCase {
  // Points into kHospitals, which lasts as long as the program.
  const Hospital* hospital = nullptr;
  char case_id[24] = {};
  AgeGroup group = AgeGroup::kAdult;
  bool newborn = false;
  bool female = false;
  int age = 0;                // in whole years at admission, from the dates
  std::int64_t admission = 0;  // minutes since 1 January 1970
  std::int64_t discharge = 0;
  std::int64_t birth_day = 0;
  bool year_only = false;  // only the year of birth is known
  CaseCodes codes;
  std::vector<std::int64_t> procedure_days;
  bool needs_md = false;  // the codes travel in an "MD" record too
  // These views refer to literals and constant tables, so a case can be kept or written later
  // without owning the text.
  std::string_view case_type, region, nationality, stay_before, admission_type, referrer;
  std::string_view ward_class, main_service_unit;
  int icu_hours = -1;  // -1: empty
  int leave_hours = -1;
  bool died = false;
  std::string_view decision, destination, treatment;
  int weight = 0;  // grams, newborns only
  int weeks = 0;
  bool mf = false;
  std::uint32_t mf_number = 0;
  bool mp = false;  // a record of a type the engine does not read
};

class Generator {
 public:
  // Only references are kept: options, pools and output must outlive the generator.
  Generator(const MedstatGenOptions& options, const MedstatCodePools& pools, Output& out)
      : options_(options), pools_(pools), out_(out) {}

  // Draws case `index` (0-based) into `c`: the same case whatever the count and the format.
  void Draw(std::int64_t index, GeneratedCase& c);
  // The hospital of case `index`, without drawing the rest of it.
  static const Hospital& HospitalOf(std::uint64_t seed, std::int64_t index);
  void WriteMedstat(const GeneratedCase& c);
  void WriteSpiges(const GeneratedCase& c);

 private:
  void DrawCodes(Random& rng, GeneratedCase& c);
  void WriteMb(const GeneratedCase& c, int mb_codes);
  void WriteMd(const GeneratedCase& c);

  const MedstatGenOptions& options_;
  const MedstatCodePools& pools_;
  Output& out_;
};

// Each case has its own stream, so a case is the same whatever the count.
Random CaseStream(std::uint64_t seed, std::int64_t index) {
  // Seed and index are spread by different odd factors, so neighbouring cases start from states
  // far apart. No case needs the ones before it to be drawn.
  Random rng(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ull);
  rng.Next();
  return rng;
}

const Hospital& Generator::HospitalOf(std::uint64_t seed, std::int64_t index) {
  // Repeats the first draw of Draw. The hospital must stay the first draw there, or the SpiGes
  // file would put cases under the wrong site.
  Random rng = CaseStream(seed, index);
  return kHospitals[rng.Below(std::size(kHospitals))];
}

// Pregnancy codes (chapter O) only for women of child-bearing age, perinatal codes (chapter P)
// only for newborns.
bool FitsPatient(const std::string& code, bool female, int age) {
  // Only the first character counts, so dotted and undotted codes are treated alike. The age range
  // for O is 14 to 50, both included.
  if (code.empty()) return true;
  if (code[0] == 'O') return female && age >= 14 && age <= 50;
  if (code[0] == 'P') return age == 0;
  return true;
}

void Generator::DrawCodes(Random& rng, GeneratedCase& c) {
  const AgeGroup group = c.group;
  const bool female = c.female;
  const int age = c.age;
  const std::int64_t admission_day = c.admission / 1440;
  // Counts the midnights passed, not full days: from 23:00 to 01:00 is 1, from 08:00 to 20:00 is
  // 0.
  const std::int64_t stay_days = c.discharge / 1440 - admission_day;
  int diagnoses = Pick(rng, kDiagnosisCounts);
  // Elders get two more in 40% of the cases; 19 would become 21, which the next line cuts back to
  // 20.
  if (group == AgeGroup::kElder && diagnoses < kMaxDiagnoses && rng.Percent(40)) diagnoses += 2;
  if (diagnoses > kMaxDiagnoses) diagnoses = kMaxDiagnoses;
  c.codes.diagnoses.resize(static_cast<std::size_t>(diagnoses));
  for (int i = 0; i < diagnoses; ++i) {
    std::string& code = c.codes.diagnoses[i];
    // Up to eight draws look for a code that fits sex and age. The limit keeps the loop finite
    // when a pool holds few suitable codes; the last one drawn then stays.
    for (int attempt = 0; attempt < 8; ++attempt) {
      DrawCode(rng, pools_.table_diagnoses, pools_.diagnoses, 3, code);
      if (FitsPatient(code, female, age)) break;
    }
  }
  // Comes after the loop so that it replaces the main diagnosis; there is one in each case, since
  // the counts start at 1.
  if (group == AgeGroup::kNewborn) c.codes.diagnoses[0] = PickFrom(rng, pools_.newborn_diagnoses);
  // Follow-up care and therapy sessions among the secondary diagnoses (the Z-code rule).
  if (diagnoses > 1 && rng.Percent(3)) {
    // Starts at index 1, so the main diagnosis is never replaced by a Z code.
    c.codes.diagnoses[rng.Between(1, diagnoses - 1)] = PickFrom(rng, pools_.z_codes);
  }

  int procedures = DrawProcedureCount(rng);
  c.codes.procedures.resize(static_cast<std::size_t>(procedures));
  // Runs parallel to the procedures, one day for each code, so both lists must keep the same size.
  c.procedure_days.resize(static_cast<std::size_t>(procedures));
  for (int i = 0; i < procedures; ++i) {
    DrawCode(rng, pools_.table_procedures, pools_.procedures, 2, c.codes.procedures[i]);
    // Any day from admission to discharge, both included: a stay of 3 days allows offsets 0 to 3.
    c.procedure_days[i] = admission_day + rng.Below(static_cast<std::uint32_t>(stay_days + 1));
  }
}

// The "MB" record: case data, then the first diagnoses and procedures.
void Generator::WriteMb(const GeneratedCase& c, int mb_codes) {
  // The number of fields never depends on the case: missing codes are written empty, so later
  // fields keep their positions.
  for (int i = 0; i < mb_codes; ++i) {
    out_.Field(i < static_cast<int>(c.codes.diagnoses.size()) ? c.codes.diagnoses[i] : "");
  }
  const int procedures = static_cast<int>(c.codes.procedures.size());
  // Only the first procedure carries a date here. Without one, two empty fields stand for code and
  // date.
  if (procedures > 0) {
    out_.Field(c.codes.procedures[0]);
    out_.Date(c.procedure_days[0]);
    out_.Text("|");
  } else {
    out_.Text("||");
  }
  // Starts at 1 because the first procedure is already written. With mb_codes 10 the record ends
  // with 10 diagnoses, a procedure with its date, and 9 more procedures.
  for (int i = 1; i < mb_codes; ++i) out_.Field(i < procedures ? c.codes.procedures[i] : "");
  out_.EndLine();
}

// The "MD" record: the full lists, each code followed by fields the engine skips.
void Generator::WriteMd(const GeneratedCase& c) {
  out_.Text("MD|");
  out_.Field(c.hospital->id);
  out_.Field(c.case_id);
  const int diagnoses = static_cast<int>(c.codes.diagnoses.size());
  out_.Field(c.codes.diagnoses[0]);
  out_.Text("||");  // fields 5 and 6
  for (int i = 1; i < kMdDiagnoses; ++i) {
    out_.Field(i < diagnoses ? c.codes.diagnoses[i] : "");
    // From the third diagnosis on, two empty fields follow each code, written also when the code
    // itself is empty.
    if (i >= 2) out_.Text("||");
  }
  const int procedures = static_cast<int>(c.codes.procedures.size());
  for (int i = 0; i < kMdProcedures; ++i) {
    // A procedure takes five fields: code, side, date and two empty ones. A missing one is written
    // as five separators to keep the same width; the first has an empty side, the others "0".
    if (i < procedures) {
      out_.Field(c.codes.procedures[i]);
      out_.Text(i == 0 ? "|" : "0|");  // side
      out_.Date(c.procedure_days[i]);
      out_.Text("|||");
    } else {
      out_.Text("|||||");
    }
  }
  out_.EndLine();
}

// Fills the case for both writers. The same object may be used again: everything the writers read
// is set anew, with weight, weeks and mf_number set only when the flag that guards their use is
// true.
void Generator::Draw(std::int64_t index, GeneratedCase& c) {
  Random rng = CaseStream(options_.seed, index);
  // Must remain the first draw, see HospitalOf.
  c.hospital = &kHospitals[rng.Below(std::size(kHospitals))];
  // Case 0 becomes "0000000001"; the number is the index, so it does not depend on the hospital.
  std::snprintf(c.case_id, sizeof c.case_id, "%010lld", static_cast<long long>(index + 1));

  c.group = Pick(rng, kAgeGroups);
  c.newborn = c.group == AgeGroup::kNewborn;
  // The drawn age only serves to place the birth date; the age that is written is worked out from
  // the dates below.
  int age_years = 0;
  switch (c.group) {
    case AgeGroup::kNewborn:
      age_years = 0;
      break;
    case AgeGroup::kChild:
      age_years = rng.Between(1, 17);
      break;
    case AgeGroup::kAdult:
      age_years = rng.Between(18, 64);
      break;
    case AgeGroup::kElder:
      age_years = rng.Between(65, 101);
      break;
  }
  c.female = c.group == AgeGroup::kElder ? rng.Percent(55) : rng.Percent(50);

  // Admission in 2010 or 2011; the stay from a few hours to months.
  const std::int64_t first_day = DaysFromCivil(2010, 1, 1);
  // 2010 and 2011 have 365 days each, so the offsets 0 to 729 end on 31 December 2011.
  const std::int64_t admission_day = first_day + rng.Below(730);
  c.admission = admission_day * 1440 + rng.Below(1440);
  std::int64_t stay_minutes;
  if (c.newborn) {
    // Whole days plus or minus up to five hours, so that the discharge falls at another time of
    // day than the admission. Even the shortest stay drawn this way, one day less 300 minutes, is
    // 1140 minutes and so positive.
    stay_minutes = rng.Between(2, 6) * 1440 + rng.Between(-300, 300);
  } else {
    // Of those who are not newborn, 12% stay under a day, 63% about 1 to 7 days, 18% 8 to 30, 6%
    // 31 to 90 and 1% 91 to 240.
    int r = static_cast<int>(rng.Below(100));
    if (r < 12) {
      stay_minutes = rng.Between(60, 23 * 60);
    } else if (r < 75) {
      stay_minutes = rng.Between(1, 7) * 1440 + rng.Between(-300, 300);
    } else if (r < 93) {
      stay_minutes = rng.Between(8, 30) * 1440 + rng.Between(-300, 300);
    } else if (r < 99) {
      stay_minutes = rng.Between(31, 90) * 1440 + rng.Between(-300, 300);
    } else {
      stay_minutes = rng.Between(91, 240) * 1440 + rng.Between(-300, 300);
    }
  }
  c.discharge = c.admission + stay_minutes;
  const std::int64_t stay_days = c.discharge / 1440 - admission_day;

  // Birth date; now and then only the year is known (month and day "0000").
  if (c.newborn) {
    // At most 27 days before admission, so a newborn is still in its first four weeks and its age
    // comes out as 0.
    c.birth_day = admission_day - (rng.Percent(90) ? 0 : rng.Between(1, 27));
  } else {
    // Goes back by years of 365.25 days and then by up to 364 days more, to spread the birthdays
    // over the year.
    c.birth_day = admission_day - age_years * 36525LL / 100 - rng.Below(365);
  }
  const Civil birth = CivilFromDays(c.birth_day);
  const Civil adm = CivilFromDays(admission_day);
  // One year less if the birthday is still to come in the year of admission. With 3 years drawn,
  // no extra days and admission on 1 June 2010, the birth date is 2 June 2007, because of the leap
  // day in 2008, and the age is 2.
  c.age = adm.year - birth.year -
          ((adm.month < birth.month || (adm.month == birth.month && adm.day < birth.day)) ? 1 : 0);
  // Newborns keep their full date, as their age in days hangs on it.
  c.year_only = !c.newborn && rng.Percent(2);

  DrawCodes(rng, c);
  const int mb_codes = options_.long_layout ? kLongMbCodes : kShortMbCodes;
  // Required when a list does not fit into "MB", and otherwise added to 10% of the cases. That
  // draw is made only when the lists fit, so the later values of a case may differ between the
  // long and the short layout.
  c.needs_md = static_cast<int>(c.codes.diagnoses.size()) > mb_codes ||
               static_cast<int>(c.codes.procedures.size()) > mb_codes || rng.Percent(10);

  c.case_type = Pick(rng, kCaseTypes);
  c.region = kRegions[rng.Below(std::size(kRegions))];
  // WriteSpiges knows just these two codes: "8100" becomes CHE, anything else DEU. A third one
  // here needs a case there.
  c.nationality = rng.Percent(85) ? "8100" : "8207";
  c.stay_before = c.newborn ? "1" : Pick(rng, kStayBefore);
  // Newborns get fixed values without a draw, so group and later draws are tied together.
  c.admission_type = c.newborn ? "3" : Pick(rng, kAdmissionTypes);
  c.referrer = Pick(rng, kReferrers);
  c.ward_class = Pick(rng, kWardClasses);
  // Hours in intensive care, mostly none.
  if (rng.Percent(92)) {
    // Zero and empty are different: 0 is written as a number in MEDSTAT, -1 as an empty field.
    c.icu_hours = rng.Percent(97) ? 0 : -1;
  } else {
    c.icu_hours = rng.Between(1, 300);
  }
  // Leave hours: only on stays of some days, never more than half the stay.
  if (stay_days >= 3 && rng.Percent(8)) {
    // Twelve hours per day are half the stay: 3 days allow 4 to 36 hours. From 42 days on the cap
    // of 500 applies.
    c.leave_hours = rng.Between(4, static_cast<int>(std::min<std::int64_t>(stay_days * 12, 500)));
  } else {
    c.leave_hours = rng.Percent(90) ? 0 : -1;
  }
  c.main_service_unit = rng.Percent(95) ? "" : "1";
  const int death_per_mille =
      c.group == AgeGroup::kElder ? 60 : c.group == AgeGroup::kAdult ? 15 : 4;
  c.died = rng.PerMille(death_per_mille);
  if (c.died) {
    // Set directly, because "5" is not in kDecisions and "0" is in neither of the other tables;
    // only deaths have these values.
    c.decision = "5";
    c.destination = "0";
    c.treatment = "0";
  } else {
    c.decision = Pick(rng, kDecisions);
    c.destination = Pick(rng, kDestinations);
    c.treatment = Pick(rng, kTreatments);
  }
  if (c.newborn) {
    // The birth weight in grams and the weeks of pregnancy.
    int r = static_cast<int>(rng.Below(100));
    // 5% are under 1000 g, 10% under 2500 g and the rest 2500 to 4800 g.
    c.weight = r < 5    ? rng.Between(450, 999)
               : r < 15 ? rng.Between(1000, 2499)
                        : rng.Between(2500, 4800);
    // The weeks follow from the weight class, so the two always agree: 900 g gives 23 to 28 weeks,
    // 3200 g gives 37 to 42.
    c.weeks = c.weight < 1000 ? rng.Between(23, 28) : c.weight < 2500 ? rng.Between(29, 36)
                                                                      : rng.Between(37, 42);
  }
  c.mf = rng.Percent(8);
  // Below 100000000, so it fits the eight digits that WriteMedstat pads it to.
  if (c.mf) c.mf_number = rng.Below(100000000);
  c.mp = rng.Percent(2);
}

// Writes the case as lines: "MB" always and first, then "MN", "MD", "MF" and "MP" where they
// apply. The calls stand in field order, so a call added or dropped shifts every field after it.
void Generator::WriteMedstat(const GeneratedCase& c) {
  // "MB": fields 1 to 29.
  out_.Text("MB|");
  out_.Field(c.hospital->id);
  out_.Field(c.hospital->site);
  out_.Field(c.hospital->canton);
  out_.Field(c.case_id);
  out_.Field(c.case_type);
  // Field 7 is empty, 8 is "1", 9 a blank and 10 "0".
  out_.Text("|1| |0|");  // fields 7 to 10, not read
  out_.Field(c.female ? "2" : "1");
  if (c.year_only) {
    // Year and "0000" together keep the eight digits of a full date.
    out_.Number(static_cast<std::uint64_t>(CivilFromDays(c.birth_day).year), 4);
    out_.Text("0000|");
  } else {
    out_.Date(c.birth_day);
    out_.Text("|");
  }
  out_.NumberField(static_cast<std::uint64_t>(c.age < 0 ? 0 : c.age));
  out_.Field(c.region);
  out_.Field(c.nationality);
  out_.DateTime(c.admission);
  out_.Text("|");
  out_.Field(c.stay_before);
  out_.Field(c.admission_type);
  out_.Field(c.referrer);
  out_.Field("3");
  out_.Field(c.ward_class);
  // The order gives the fields their meaning: intensive care is field 22, leave is field 23.
  for (const int hours : {c.icu_hours, c.leave_hours}) {
    if (hours < 0) {
      out_.Field("");
    } else {
      out_.NumberField(static_cast<std::uint64_t>(hours));
    }
  }
  out_.Field(c.main_service_unit);
  out_.Field("1");
  out_.DateTime(c.discharge);
  out_.Text("|");
  out_.Field(c.decision);
  out_.Field(c.destination);
  out_.Field(c.treatment);
  // Completes the "MB" line with the codes and ends it, so nothing of that record can be written
  // after this call.
  WriteMb(c, options_.long_layout ? kLongMbCodes : kShortMbCodes);

  if (c.newborn) {
    // "MN": the birth weight in grams in field 7, the weeks of pregnancy in field 8.
    out_.Text("MN|");
    // Hospital and case number are repeated in this record to tie it to its "MB" line.
    out_.Field(c.hospital->id);
    out_.Field(c.case_id);
    out_.Text("1||0|");
    out_.NumberField(static_cast<std::uint64_t>(c.weight));
    out_.NumberField(static_cast<std::uint64_t>(c.weeks));
    out_.EndLine();
  }
  // Repeats the codes from the start, not just those that found no room in "MB".
  if (c.needs_md) WriteMd(c);
  if (c.mf) {
    out_.Text("MF|KK");
    out_.Number(c.mf_number, 8);
    out_.Text("|0|");
    out_.EndLine();
  }
  if (c.mp) {
    // A record type the engine does not read (psychiatry supplement).
    out_.Text("MP|");
    out_.Field(c.hospital->id);
    out_.Field(c.case_id);
    out_.Text("1|2|3|");
    out_.EndLine();
  }
}

// An attribute ` name="value"` of a SpiGes element; nothing for an empty value (SpiGes leaves out
// what does not apply).
void Attribute(Output& out, std::string_view name, std::string_view value) {
  // The value goes out as it is, without XML escaping, so it must not contain quotes, "&" or "<".
  if (value.empty()) return;
  out.Text(" ");
  out.Text(name);
  out.Text("=\"");
  out.Text(value);
  out.Text("\"");
}

// A code as SpiGes writes it: without the dots of the printed forms.
std::string_view Undotted(const std::string& code, std::string& scratch) {
  // The view leads into code or into scratch, so both must stay alive and the next call with the
  // same scratch ends the earlier view. "81.51" gives "8151".
  if (code.find('.') == std::string::npos) return code;
  scratch = code;
  scratch.erase(std::remove(scratch.begin(), scratch.end(), '.'), scratch.end());
  return scratch;
}

// Writes the case as one Fall element. The flags for the "MD", "MF" and "MP" records and for an
// unknown birthday have no part in it.
void Generator::WriteSpiges(const GeneratedCase& c) {
  char text[32];
  const Civil admitted = CivilFromDays(c.admission / 1440);
  const Civil discharged = CivilFromDays(c.discharge / 1440);
  // Gives YYYYMMDDhh, without the minutes that MEDSTAT has. It returns a copy because text is
  // shared and overwritten by the next use.
  auto moment = [&](const Civil& day, std::int64_t minute) {
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d", day.year, day.month, day.day,
                  static_cast<int>(minute % 1440 / 60));
    return std::string(text);
  };
  out_.Text("\t\t<Fall fall_id=\"");
  out_.Text(c.case_id);
  out_.Text("\">\n\t\t\t<Administratives");
  Attribute(out_, "burnr_gesv", c.hospital->id);
  Attribute(out_, "abc_fall", c.case_type);
  Attribute(out_, "geschlecht", c.female ? "2" : "1");
  Attribute(out_, "alter", std::to_string(c.age < 0 ? 0 : c.age));
  if (c.age <= 0) {
    // Age in days for the first year, counted from 1: a child admitted on the day of its birth
    // gets 1, not 0.
    const std::int64_t days = c.admission / 1440 - c.birth_day;
    Attribute(out_, "alter_U1", std::to_string(days < 1 ? 1 : days));
  }
  Attribute(out_, "wohnort_medstat", c.region);
  Attribute(out_, "wohnkanton", c.hospital->canton);
  Attribute(out_, "wohnland", "CHE");
  Attribute(out_, "nationalitaet", c.nationality == "8100" ? "CHE" : "DEU");
  Attribute(out_, "eintrittsdatum", moment(admitted, c.admission));
  Attribute(out_, "eintritt_aufenthalt", c.stay_before);
  Attribute(out_, "eintrittsart", c.admission_type);
  Attribute(out_, "einw_instanz", c.referrer);
  Attribute(out_, "liegeklasse", c.ward_class);
  Attribute(out_, "versicherungsklasse", c.ward_class);
  // Leave is written even when it is 0, intensive care only above 0; -1 leaves out either of them.
  if (c.leave_hours >= 0) Attribute(out_, "admin_urlaub", std::to_string(c.leave_hours));
  if (c.icu_hours > 0) Attribute(out_, "aufenthalt_ips", std::to_string(c.icu_hours));
  // An empty unit cannot simply be passed on, since Attribute would drop it; it is written as
  // "M000".
  Attribute(out_, "hauptleistungsstelle", c.main_service_unit.empty() ? "M000" : "M100");
  Attribute(out_, "grundversicherung", "1");
  Attribute(out_, "tarif", "1");
  Attribute(out_, "austrittsdatum", moment(discharged, c.discharge));
  Attribute(out_, "austrittsentscheid", c.decision);
  Attribute(out_, "austritt_aufenthalt", c.destination);
  Attribute(out_, "austritt_behandlung", c.treatment);
  out_.Text("/>\n");
  if (c.newborn) {
    const std::string weight = std::to_string(c.weight);
    out_.Text("\t\t\t<Neugeborene vitalstatus=\"0\" mehrling=\"1\"");
    Attribute(out_, "geburtsgewicht", weight);
    Attribute(out_, "aufnahmegewicht", weight);
    // The weeks followed by a 0: 39 weeks give "390".
    std::snprintf(text, sizeof text, "%d0", c.weeks);
    Attribute(out_, "gestationsalter1", text);
    out_.Text("/>\n");
  }
  std::string scratch;
  // No padding and no upper limit as in "MB": each code becomes an element of its own, numbered
  // from 1.
  for (std::size_t i = 0; i < c.codes.diagnoses.size(); ++i) {
    out_.Text("\t\t\t<Diagnose diagnose_id=\"");
    out_.Number(i + 1);
    out_.Text("\" diagnose_kode=\"");
    out_.Text(Undotted(c.codes.diagnoses[i], scratch));
    out_.Text("\"/>\n");
  }
  for (std::size_t i = 0; i < c.codes.procedures.size(); ++i) {
    out_.Text("\t\t\t<Behandlung behandlung_id=\"");
    out_.Number(i + 1);
    out_.Text("\" behandlung_chop=\"");
    out_.Text(Undotted(c.codes.procedures[i], scratch));
    out_.Text("\" behandlung_beginn=\"");
    out_.Date(c.procedure_days[i]);
    out_.Text("\"/>\n");
  }
  out_.Text("\t\t</Fall>\n");
}

constexpr std::string_view kProgram = "medstat_gen";

constexpr std::string_view kUsage =
    "usage: medstat_gen [--spiges] COUNT SEED long|short OUTFILE [TABLES]\n"
    "       medstat_gen --help | --version\n"
    "\n"
    "Writes a synthetic MEDSTAT file of COUNT cases for tests and timings.\n"
    "\n"
    "  --spiges    the same cases as a SpiGes XML data file (version 1.4): one site\n"
    "              per hospital, its cases in the order of the MEDSTAT file\n"
    "  COUNT       number of cases (0 or more)\n"
    "  SEED        whole number; the same seed gives the same file\n"
    "  long|short  \"MB\" layout: 30 or 10 diagnosis and procedure fields\n"
    "  OUTFILE     file to write (replaced); - for standard output\n"
    "  TABLES      where the codes are drawn from: a dom.inx, or a folder with dom/*.tsv\n"
    "              (default: dom.inx beside medstat_gen)\n"
    "  --help, -h  print this text\n"
    "  --version   print the version, the tables beside medstat_gen and the build\n"
    "\n"
    "Exit codes: 0 written; 1 the tables or the output failed; 2 wrong command line.\n";

bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  // 19 digits always fit into 64 unsigned bits, so the sum below cannot overflow. Signs, blanks
  // and empty text are refused; after a refusal value may hold part of the number.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

// Returns false with the reason in error. The pools are loaded first, so a failure there leaves an
// existing output file untouched.
bool GenerateMedstat(const MedstatGenOptions& options, std::string& error) {
  MedstatCodePools pools;
  if (!LoadCodePools(options.tables, pools, error)) return false;
  TextWriter file;
  if (IsStandardOutputName(options.output)) {
    file.Attach(stdout, "standard output");
  } else if (!file.Create(options.output, LinkRule::kFollow)) {
    // errno must be read right after the failed Create, before another call can change it.
    error = CannotMessage("create", options.output, errno);
    return false;
  }
  try {
    Output out(file);
    Generator generator(options, pools, out);
    // One object serves all cases, which lets the code lists use their memory again.
    GeneratedCase c;
    if (!options.spiges) {
      for (std::int64_t i = 0; i < options.count; ++i) {
        generator.Draw(i, c);
        generator.WriteMedstat(c);
      }
    } else {
      // The cases of each hospital under its site, the sites in a fixed order.
      out.Text(kSpigesHead);
      out.Text(kSpigesEnterprise);
      out.Text("\">\n");
      // Goes through all indexes once for each hospital and keeps no cases in memory, at the price
      // of five passes over the hospital draw. A hospital without cases still gets its empty
      // Standort element.
      for (const Hospital& h : kHospitals) {
        out.Text("\t<Standort burnr=\"");
        out.Text(h.spiges_site);
        out.Text("\">\n");
        for (std::int64_t i = 0; i < options.count; ++i) {
          // Comparing addresses works because HospitalOf returns a reference into this same table.
          // Skipped cases are not drawn in full.
          if (&Generator::HospitalOf(options.seed, i) != &h) continue;
          generator.Draw(i, c);
          generator.WriteSpiges(c);
        }
        out.Text("\t</Standort>\n");
      }
      out.Text("</Unternehmen>\n");
    }
    // Inside the try, so that a FileError raised while closing is reported like one from a write.
    file.Close();
  } catch (const FileError& e) {
    error = e.what();
    return false;
  }
  return true;
}

int MedstatGenMain(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (const std::optional<int> answered = AnswerToolRequest(args, kUsage, kProgram)) {
    return *answered;
  }
  MedstatGenOptions options;
  std::vector<std::string> rest;
  // Takes --spiges out wherever it stands, so the others keep their positions: COUNT, SEED,
  // layout, OUTFILE and perhaps TABLES.
  for (const std::string& arg : args) {
    if (arg == "--spiges") {
      options.spiges = true;
    } else {
      rest.push_back(arg);
    }
  }
  // Must come before the accesses to rest[0] to rest[3] below.
  if (rest.size() < 4 || rest.size() > 5) {
    return UsageError(kProgram, "COUNT, SEED, long|short and OUTFILE are needed (" +
                                    std::to_string(rest.size()) + " arguments given)");
  }
  std::uint64_t count = 0;
  const std::string& layout = rest[2];
  if (!ParseUnsigned(rest[0], count)) {
    return UsageError(kProgram, "COUNT must be a whole number, not \"" + rest[0] + "\"");
  }
  if (!ParseUnsigned(rest[1], options.seed)) {
    return UsageError(kProgram, "SEED must be a whole number, not \"" + rest[1] + "\"");
  }
  if (layout != "long" && layout != "short") {
    return UsageError(kProgram, "the layout must be long or short, not \"" + layout + "\"");
  }
  options.count = static_cast<std::int64_t>(count);
  options.long_layout = layout == "long";
  options.output = rest[3];
  // The default lies beside the program, not in the working directory, so the result does not
  // depend on where it is started.
  options.tables = rest.size() == 5 ? rest[4] : ProgramDir() + "dom.inx";
  std::string error;
  if (!GenerateMedstat(options, error)) {
    std::fprintf(stderr, "medstat_gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace korval
