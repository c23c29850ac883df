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
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::uint32_t Below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }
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

template <typename T, std::size_t N>
T Pick(Random& rng, const Weighted<T> (&table)[N]) {
  int total = 0;
  for (const auto& w : table) total += w.weight;
  int r = static_cast<int>(rng.Below(static_cast<std::uint32_t>(total)));
  for (const auto& w : table) {
    if (r < w.weight) return w.value;
    r -= w.weight;
  }
  return table[N - 1].value;
}

template <typename T>
const T& PickFrom(Random& rng, const std::vector<T>& pool) {
  return pool[rng.Below(static_cast<std::uint32_t>(pool.size()))];
}

// Days since 1 January 1970 and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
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
  explicit Output(TextWriter& out) : out_(out) {}

  void Text(std::string_view s) { out_.Write(s); }
  void Field(std::string_view s) { out_.Field(s); }
  // A number with at least `width` digits (leading zeros).
  void Number(std::uint64_t v, int width = 1) {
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
  void Date(std::int64_t day) {
    Civil c = CivilFromDays(day);
    Number(static_cast<std::uint64_t>(c.year), 4);
    Number(static_cast<std::uint64_t>(c.month), 2);
    Number(static_cast<std::uint64_t>(c.day), 2);
  }
  // YYYYMMDDhhmm of a moment in minutes since 1 January 1970.
  void DateTime(std::int64_t minute) {
    Date(minute / 1440);
    Number(static_cast<std::uint64_t>(minute % 1440 / 60), 2);
    Number(static_cast<std::uint64_t>(minute % 60), 2);
  }
  void EndLine() { out_.LineEnd(); }

 private:
  TextWriter& out_;
};

constexpr int kMaxDiagnoses = 20;
constexpr int kMaxProcedures = 99;

struct Hospital {
  std::string_view id, site, canton;
};
constexpr Hospital kHospitals[] = {{"62300001", "00101", "ZH"},
                                   {"62300017", "00102", "BE"},
                                   {"62300025", "00304", "LU"},
                                   {"62300040", "02201", "VD"},
                                   {"62300058", "02102", "TI"}};
constexpr std::string_view kRegions[] = {"8001", "3011", "6003", "1004", "6900", "9000", "4051"};

enum class AgeGroup { kNewborn, kChild, kAdult, kElder };

constexpr Weighted<AgeGroup> kAgeGroups[] = {{AgeGroup::kNewborn, 90},
                                             {AgeGroup::kChild, 80},
                                             {AgeGroup::kAdult, 470},
                                             {AgeGroup::kElder, 360}};
// Where the patient was before admission; how the patient came.
constexpr Weighted<std::string_view> kStayBefore[] = {{"1", 80}, {"2", 5}, {"3", 3}, {"4", 3},
                                                      {"5", 2},  {"6", 5}, {"8", 1}, {"9", 1}};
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
  const std::string& c =
      !tables.empty() && rng.Percent(50) ? PickFrom(rng, tables) : PickFrom(rng, builtin);
  code = c;
  if (code.size() > dot_after && code.find('.') == std::string::npos && rng.Percent(8)) {
    code.insert(dot_after, 1, '.');
  }
}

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

class Generator {
 public:
  Generator(const MedstatGenOptions& options, const MedstatCodePools& pools, Output& out)
      : options_(options), pools_(pools), out_(out) {}

  void WriteCase(std::int64_t index);

 private:
  void DrawCodes(Random& rng, AgeGroup group, bool female, int age);
  void WriteMb(int mb_codes);
  void WriteMd();

  const MedstatGenOptions& options_;
  const MedstatCodePools& pools_;
  Output& out_;

  // The case being written.
  const Hospital* hospital_ = nullptr;
  char case_id_[24] = {};
  CaseCodes codes_;
  std::int64_t admission_day_ = 0;
  std::int64_t stay_days_ = 0;
  std::vector<std::int64_t> procedure_days_;
};

// Pregnancy codes (chapter O) only for women of child-bearing age, perinatal codes (chapter P)
// only for newborns.
bool FitsPatient(const std::string& code, bool female, int age) {
  if (code.empty()) return true;
  if (code[0] == 'O') return female && age >= 14 && age <= 50;
  if (code[0] == 'P') return age == 0;
  return true;
}

void Generator::DrawCodes(Random& rng, AgeGroup group, bool female, int age) {
  int diagnoses = Pick(rng, kDiagnosisCounts);
  if (group == AgeGroup::kElder && diagnoses < kMaxDiagnoses && rng.Percent(40)) diagnoses += 2;
  if (diagnoses > kMaxDiagnoses) diagnoses = kMaxDiagnoses;
  codes_.diagnoses.resize(static_cast<std::size_t>(diagnoses));
  for (int i = 0; i < diagnoses; ++i) {
    std::string& code = codes_.diagnoses[i];
    for (int attempt = 0; attempt < 8; ++attempt) {
      DrawCode(rng, pools_.table_diagnoses, pools_.diagnoses, 3, code);
      if (FitsPatient(code, female, age)) break;
    }
  }
  if (group == AgeGroup::kNewborn) codes_.diagnoses[0] = PickFrom(rng, pools_.newborn_diagnoses);
  // Follow-up care and therapy sessions among the secondary diagnoses (the Z-code rule).
  if (diagnoses > 1 && rng.Percent(3)) {
    codes_.diagnoses[rng.Between(1, diagnoses - 1)] = PickFrom(rng, pools_.z_codes);
  }

  int procedures = DrawProcedureCount(rng);
  codes_.procedures.resize(static_cast<std::size_t>(procedures));
  procedure_days_.resize(static_cast<std::size_t>(procedures));
  for (int i = 0; i < procedures; ++i) {
    DrawCode(rng, pools_.table_procedures, pools_.procedures, 2, codes_.procedures[i]);
    procedure_days_[i] = admission_day_ + rng.Below(static_cast<std::uint32_t>(stay_days_ + 1));
  }
}

// The "MB" record: case data, then the first diagnoses and procedures.
void Generator::WriteMb(int mb_codes) {
  for (int i = 0; i < mb_codes; ++i) {
    out_.Field(i < static_cast<int>(codes_.diagnoses.size()) ? codes_.diagnoses[i] : "");
  }
  const int procedures = static_cast<int>(codes_.procedures.size());
  if (procedures > 0) {
    out_.Field(codes_.procedures[0]);
    out_.Date(procedure_days_[0]);
    out_.Text("|");
  } else {
    out_.Text("||");
  }
  for (int i = 1; i < mb_codes; ++i) out_.Field(i < procedures ? codes_.procedures[i] : "");
  out_.EndLine();
}

// The "MD" record: the full lists, each code followed by fields the engine skips.
void Generator::WriteMd() {
  out_.Text("MD|");
  out_.Field(hospital_->id);
  out_.Field(case_id_);
  const int diagnoses = static_cast<int>(codes_.diagnoses.size());
  out_.Field(codes_.diagnoses[0]);
  out_.Text("||");  // fields 5 and 6
  for (int i = 1; i < kMdDiagnoses; ++i) {
    out_.Field(i < diagnoses ? codes_.diagnoses[i] : "");
    if (i >= 2) out_.Text("||");
  }
  const int procedures = static_cast<int>(codes_.procedures.size());
  for (int i = 0; i < kMdProcedures; ++i) {
    if (i < procedures) {
      out_.Field(codes_.procedures[i]);
      out_.Text(i == 0 ? "|" : "0|");  // side
      out_.Date(procedure_days_[i]);
      out_.Text("|||");
    } else {
      out_.Text("|||||");
    }
  }
  out_.EndLine();
}

void Generator::WriteCase(std::int64_t index) {
  // Each case has its own stream, so a case is the same whatever the count.
  Random rng(options_.seed * 0x9E3779B97F4A7C15ull +
             static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ull);
  rng.Next();
  hospital_ = &kHospitals[rng.Below(std::size(kHospitals))];
  std::snprintf(case_id_, sizeof case_id_, "%010lld", static_cast<long long>(index + 1));

  const AgeGroup group = Pick(rng, kAgeGroups);
  const bool newborn = group == AgeGroup::kNewborn;
  int age_years = 0;
  switch (group) {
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
  const bool female = group == AgeGroup::kElder ? rng.Percent(55) : rng.Percent(50);

  // Admission in 2010 or 2011; the stay from a few hours to months.
  const std::int64_t first_day = DaysFromCivil(2010, 1, 1);
  admission_day_ = first_day + rng.Below(730);
  const std::int64_t admission = admission_day_ * 1440 + rng.Below(1440);
  std::int64_t stay_minutes;
  if (newborn) {
    stay_minutes = rng.Between(2, 6) * 1440 + rng.Between(-300, 300);
  } else {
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
  const std::int64_t discharge = admission + stay_minutes;
  stay_days_ = discharge / 1440 - admission_day_;

  // Birth date; now and then only the year is known (month and day "0000").
  std::int64_t birth_day;
  if (newborn) {
    birth_day = admission_day_ - (rng.Percent(90) ? 0 : rng.Between(1, 27));
  } else {
    birth_day = admission_day_ - age_years * 36525LL / 100 - rng.Below(365);
  }
  Civil birth = CivilFromDays(birth_day);
  Civil adm = CivilFromDays(admission_day_);
  int age =
      adm.year - birth.year -
      ((adm.month < birth.month || (adm.month == birth.month && adm.day < birth.day)) ? 1 : 0);
  const bool year_only = !newborn && rng.Percent(2);

  DrawCodes(rng, group, female, age);
  const int mb_codes = options_.long_layout ? kLongMbCodes : kShortMbCodes;
  const bool needs_md = static_cast<int>(codes_.diagnoses.size()) > mb_codes ||
                        static_cast<int>(codes_.procedures.size()) > mb_codes || rng.Percent(10);

  // "MB": fields 1 to 29.
  out_.Text("MB|");
  out_.Field(hospital_->id);
  out_.Field(hospital_->site);
  out_.Field(hospital_->canton);
  out_.Field(case_id_);
  out_.Field(Pick(rng, kCaseTypes));
  out_.Text("|1| |0|");  // fields 7 to 10, not read
  out_.Field(female ? "2" : "1");
  if (year_only) {
    out_.Number(static_cast<std::uint64_t>(birth.year), 4);
    out_.Text("0000|");
  } else {
    out_.Date(birth_day);
    out_.Text("|");
  }
  out_.NumberField(static_cast<std::uint64_t>(age < 0 ? 0 : age));
  out_.Field(kRegions[rng.Below(std::size(kRegions))]);
  out_.Field(rng.Percent(85) ? "8100" : "8207");
  out_.DateTime(admission);
  out_.Text("|");
  out_.Field(newborn ? "1" : Pick(rng, kStayBefore));
  out_.Field(newborn ? "3" : Pick(rng, kAdmissionTypes));
  out_.Field(Pick(rng, kReferrers));
  out_.Field("3");
  out_.Field(Pick(rng, kWardClasses));
  // Hours in intensive care, mostly none.
  if (rng.Percent(92)) {
    out_.Field(rng.Percent(97) ? "0" : "");
  } else {
    out_.NumberField(rng.Between(1, 300));
  }
  // Leave hours: only on stays of some days, never more than half the stay.
  if (stay_days_ >= 3 && rng.Percent(8)) {
    out_.NumberField(static_cast<std::uint64_t>(
        rng.Between(4, static_cast<int>(std::min<std::int64_t>(stay_days_ * 12, 500)))));
  } else {
    out_.Field(rng.Percent(90) ? "0" : "");
  }
  out_.Field(rng.Percent(95) ? "" : "1");
  out_.Field("1");
  out_.DateTime(discharge);
  out_.Text("|");
  int death_per_mille = group == AgeGroup::kElder ? 60 : group == AgeGroup::kAdult ? 15 : 4;
  if (rng.PerMille(death_per_mille)) {
    out_.Text("5|0|0|");  // died
  } else {
    out_.Field(Pick(rng, kDecisions));
    out_.Field(Pick(rng, kDestinations));
    out_.Field(Pick(rng, kTreatments));
  }
  WriteMb(mb_codes);

  if (newborn) {
    // "MN": the birth weight in grams in field 7, the weeks of pregnancy in field 8.
    int r = static_cast<int>(rng.Below(100));
    int weight = r < 5    ? rng.Between(450, 999)
                 : r < 15 ? rng.Between(1000, 2499)
                          : rng.Between(2500, 4800);
    out_.Text("MN|");
    out_.Field(hospital_->id);
    out_.Field(case_id_);
    out_.Text("1||0|");
    out_.NumberField(static_cast<std::uint64_t>(weight));
    out_.NumberField(static_cast<std::uint64_t>(weight < 1000   ? rng.Between(23, 28)
                                                : weight < 2500 ? rng.Between(29, 36)
                                                                : rng.Between(37, 42)));
    out_.EndLine();
  }
  if (needs_md) WriteMd();
  if (rng.Percent(8)) {
    out_.Text("MF|KK");
    out_.Number(rng.Below(100000000), 8);
    out_.Text("|0|");
    out_.EndLine();
  }
  if (rng.Percent(2)) {
    // A record type the engine does not read (psychiatry supplement).
    out_.Text("MP|");
    out_.Field(hospital_->id);
    out_.Field(case_id_);
    out_.Text("1|2|3|");
    out_.EndLine();
  }
}

constexpr std::string_view kProgram = "medstat_gen";

constexpr std::string_view kUsage =
    "usage: medstat_gen COUNT SEED long|short OUTFILE [TABLES]\n"
    "       medstat_gen --help | --version\n"
    "\n"
    "Writes a synthetic MEDSTAT file of COUNT cases for tests and timings.\n"
    "\n"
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
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

bool GenerateMedstat(const MedstatGenOptions& options, std::string& error) {
  MedstatCodePools pools;
  if (!LoadCodePools(options.tables, pools, error)) return false;
  TextWriter file;
  if (IsStandardOutputName(options.output)) {
    file.Attach(stdout, "standard output");
  } else if (!file.Create(options.output, LinkRule::kFollow)) {
    error = CannotMessage("create", options.output, errno);
    return false;
  }
  try {
    Output out(file);
    Generator generator(options, pools, out);
    for (std::int64_t i = 0; i < options.count; ++i) generator.WriteCase(i);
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
  if (args.size() < 4 || args.size() > 5) {
    return UsageError(kProgram, "COUNT, SEED, long|short and OUTFILE are needed (" +
                                    std::to_string(args.size()) + " arguments given)");
  }
  MedstatGenOptions options;
  std::uint64_t count = 0;
  std::string_view layout = argv[3];
  if (!ParseUnsigned(argv[1], count)) {
    return UsageError(kProgram, "COUNT must be a whole number, not \"" + args[0] + "\"");
  }
  if (!ParseUnsigned(argv[2], options.seed)) {
    return UsageError(kProgram, "SEED must be a whole number, not \"" + args[1] + "\"");
  }
  if (layout != "long" && layout != "short") {
    return UsageError(kProgram, "the layout must be long or short, not \"" + args[2] + "\"");
  }
  options.count = static_cast<std::int64_t>(count);
  options.long_layout = layout == "long";
  options.output = argv[4];
  options.tables = argc == 6 ? argv[5] : ProgramDir() + "dom.inx";
  std::string error;
  if (!GenerateMedstat(options, error)) {
    std::fprintf(stderr, "medstat_gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace korval
