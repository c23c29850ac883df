// ComputeSpg with rule set 6.0 on synthetic cases over synthetic tables shaped like the
// catalogue: typical cases (1 to 10 procedures, up to 5 diagnoses, any group) and worst cases
// (100 procedures on the pair lists: Tcsp for group 558, Tcbproc for the delivery groups).
// Reported as cases per second. Target: at least 300,000 typical cases per second on one core
// (Release build).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/grouper_output.h"
#include "engine/options.h"
#include "engine/run_object.h"
#include "engine/spg_procedure.h"
#include "lookup/index_writer.h"

namespace korval {
namespace {

constexpr int kCaseCount = 4096;
constexpr int kProcPool = 3000;  // procedure codes 1000 to 3999
constexpr int kDiagPool = 500;   // diagnosis codes A000 to A499

std::string Num(int v) { return std::to_string(v); }
// The tables and the cases both build their codes from pool indexes through Proc and Diag, so
// index 84 is "1084" in a table key and in a case alike.
std::string Proc(int i) { return Num(1000 + i); }
std::string Diag(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A%03d", i);
  return buf;
}

// A list's position counts: DomRows derives its codes from a running list number, so a name
// inserted here shifts the codes of the lists after it, diagnosis and group lists included.
const char* const kProcLists[] = {"Lcdef",   "Litic",    "Listimc",  "Lkiduri", "Lenmt",
                                  "Lopknee", "Lexcendo", "Lincendo", "Lcranio", "Lcardio",
                                  "Lsgd",    "Licc",     "Tdelic"};
const char* const kDiagLists[] = {"Laclk", "Lnoaclk", "Lcm", "Lsuc"};
const char* const kGroupLists[] = {"Lpremdc", "Lnicc", "Lapexcsh", "Lapincsh"};

// drg.inx and dom.inx in a temporary folder, and a run object on them.
class BenchTables {
 public:
  BenchTables() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korval-spg-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of pattern. The slash
    // added below matters because file names are appended to dir_ directly.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern + "/";
    // Both index files are written before the run object is built on their folder.
    Write(dir_ + "drg.inx", DrgRows());
    Write(dir_ + "dom.inx", DomRows());
    run_ = std::make_unique<TKorvalener>(dir_);
    run_->Case.Versions.CostWeightVersion = "6.0";
    run_->Case.Versions.GrouperVersion = GrouperVersionValue("1.11");
    SetVersionRules(run_->Case.Versions);
  }
  ~BenchTables() {
    // Members are destroyed after this body, so the run object is released by hand before its
    // folder goes. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    run_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TKorvalener& run() { return *run_; }

 private:
  static void Write(const std::string& path, const std::vector<IndexRow>& rows) {
    std::string error;
    if (!WriteIndexFile(path, rows, {"bench"}, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }

  // Two rows per group: "6.0#g" with 26 columns and "5.1#g" with 8, of which just the last is
  // filled. Group 50 gets "P" in column 1 and "15" in column 3, where the plain rule would give 50
  // % 30 = 20. Its 5.1 row ends in "2.25", from 50 % 7 + 1.
  static std::vector<IndexRow> DrgRows() {
    std::vector<IndexRow> rows;
    for (int g = 1; g <= 999; ++g) {
      IndexRow row{"6.0#" + Num(g), {}};
      for (int c = 1; c <= 26; ++c) {
        if (c == 1)
          row.columns.push_back(g % 5 == 0 ? "P" : "M");
        else if (c == 3)
          row.columns.push_back(g % 50 == 0 ? "15" : Num(g % 30));
        else if (c == 4 || c == 5)
          row.columns.push_back("Gruppe " + Num(g));
        else
          row.columns.push_back(Num(c) + ".5");
      }
      rows.push_back(std::move(row));
      rows.push_back({"5.1#" + Num(g), {"", "", "", "", "", "", "", Num(g % 7 + 1) + ".25"}});
    }
    return rows;
  }

  static std::vector<IndexRow> DomRows() {
    std::vector<IndexRow> rows;
    const std::string v = "cw6.0_";
    // Every list holds 40 procedure codes spread over the pool.
    int list_no = 0;
    for (const char* list : kProcLists) {
      for (int k = 0; k < 40; ++k) {
        // Steps of 73 span at most 39 * 73 = 2847, below the pool size, so the 40 codes of a list
        // differ. With k = 1 and list_no = 1, p is 84: code 1084 with the columns 384, 385 and
        // 386.
        int p = (k * 73 + list_no * 11) % kProcPool;
        rows.push_back({v + list + "_" + Proc(p),
                        {"KEY", Num(300 + p % 600), Num(301 + p % 600), Num(302 + p % 600)}});
      }
      ++list_no;
    }
    for (const char* list : kDiagLists) {
      // list_no advances with each row here, not with each list, so the codes lie 8 apart. The
      // first list starts at list_no 13 and holds A013, A021 and so on up to A165; the second
      // starts at A033.
      for (int k = 0; k < 20; ++k)
        rows.push_back({v + list + "_" + Diag(k * 7 + list_no++), {"KEY"}});
    }
    for (const char* list : kGroupLists) {
      // list_no is 93 on arrival, so the four lists start at groups 2, 3, 4 and 5 and then go on
      // in steps of 37.
      for (int g = list_no % 13; g < 999; g += 37)
        rows.push_back({v + list + "_" + Num(g), {"KEY"}});
      ++list_no;
    }
    // The Tapcc2 row is keyed by g + 1, the number in the last column of the Tapmop row. For g = 5
    // the keys are Tapmop_5, Tapcc_5 and Tapcc2_6. The last g is 989, so the group numbers built
    // here stay within the 999 groups of DrgRows.
    for (int g = 5; g < 999; g += 41) {
      rows.push_back({v + "Tapmop_" + Num(g), {"KEY", "3", Num(g + 1)}});
      rows.push_back({v + "Tapcc_" + Num(g), {"", Num(g + 2), Num(g + 3)}});
      rows.push_back({v + "Tapcc2_" + Num(g + 1), {"", Num(g + 4)}});
    }
    // Pair tables: pairs of neighbouring pool codes, ordered as the searches build them.
    for (int p = 0; p + 1 < kProcPool; p += 7) {
      std::string pair = Proc(p) + "-" + Proc(p + 1);
      rows.push_back({v + "Tcsp_" + pair, {"KEY2"}});
      rows.push_back({v + "Tcbproc_" + pair,
                      {"", "", Num(400 + p % 500), Num(401 + p % 500), Num(402 + p % 500),
                       Num(403 + p % 500), Num(404 + p % 500)}});
    }
    // Column values run from 500 to 903 for Tsingproc and from 600 to 899 for Tccm, numbers that
    // DrgRows has rows for. With p = 3 the keys are Tsingproc_1003 and Tccm_4-1003.
    for (int p = 3; p < kProcPool; p += 11) {
      rows.push_back({v + "Tsingproc_" + Proc(p),
                      {"", Num(500 + p % 400), Num(501 + p % 400), Num(502 + p % 400),
                       Num(503 + p % 400), Num(504 + p % 400)}});
      rows.push_back(
          {v + "Tccm_" + Num(p % 999 + 1) + "-" + Proc(p), {"", "", Num(600 + p % 300)}});
    }
    return rows;
  }

  std::string dir_;
  std::unique_ptr<TKorvalener> run_;
};

// Built on the first call and shared by both benchmarks. At a normal exit the static's destructor
// removes the temporary folder.
BenchTables& Tables() {
  static BenchTables tables;
  return tables;
}

struct BenchCase {
  TSPGRec rec;
  std::string record;  // grouper output record
};

// Builds a blank record and overwrites the group number and the level digits in place. The field
// starts count from 1, hence the - 1. The level strings must fit before the end of the record,
// otherwise replace would lengthen it.
std::string OutputRecord(int drg, const std::string& diag_levels, const std::string& proc_levels) {
  std::string record(kGrouperOutputRecordSize, ' ');
  char buf[16];
  // Zero-padded to the three characters that are replaced below: group 1 becomes "001".
  std::snprintf(buf, sizeof buf, "%03d", drg % 1000);
  record.replace(kGrouperDrg.start - 1, 3, buf);
  record.replace(kGrouperDiagLevels.start - 1, diag_levels.size(), diag_levels);
  record.replace(kGrouperProcLevels.start - 1, proc_levels.size(), proc_levels);
  return record;
}

// Draws one case from the shared generator, so a draw added or moved here changes the cases that
// follow. The counts must not exceed the slots of Diagnoses and Procedures, as the indexing is not
// checked.
BenchCase MakeCase(std::mt19937& rng, int drg, int procedures, int diagnoses) {
  BenchCase c;
  TSPGRec& r = c.rec;
  r.Age = Num(static_cast<int>(rng() % 90));
  r.BirthDate = "19600101";
  r.Sex = rng() % 2 ? "1" : "2";
  r.AdmissionDate = "201003010800";
  // One random digit from 1 to 9 keeps the text at 12 characters: 5 gives "201003051000". Even the
  // earliest discharge, at 10:00 on 1 March, comes after the admission at 08:00.
  r.DischargeDate = "2010030" + Num(1 + static_cast<int>(rng() % 9)) + "1000";
  r.AdmissionType = Num(1 + static_cast<int>(rng() % 4));
  r.DischargeDecision = Num(1 + static_cast<int>(rng() % 5));
  r.DischargeDestination = Num(1 + static_cast<int>(rng() % 6));
  std::string diag_levels, proc_levels;
  for (int i = 0; i < diagnoses; ++i) {
    r.Diagnoses[static_cast<std::size_t>(i)] = Diag(static_cast<int>(rng() % kDiagPool));
    // The digit's position in the string matches the index of the diagnosis, and the procedure
    // levels below work the same way.
    diag_levels.push_back(static_cast<char>('0' + rng() % 5));
  }
  for (int i = 0; i < procedures; ++i) {
    r.Procedures[static_cast<std::size_t>(i)] = Proc(static_cast<int>(rng() % kProcPool));
    proc_levels.push_back(static_cast<char>('0' + rng() % 3));
  }
  c.record = OutputRecord(drg, diag_levels, proc_levels);
  return c;
}

std::vector<BenchCase> TypicalCases() {
  // The fixed seed gives repeated runs of one build the same cases, so their rates can be
  // compared.
  std::mt19937 rng(1234);
  // Groups that the rules name come up often, the rest at random.
  const int named[] = {476, 468, 558, 547, 410, 629, 243, 221, 156, 804, 482, 564, 587, 1};
  std::vector<BenchCase> cases;
  for (int i = 0; i < kCaseCount; ++i) {
    // Every third case takes a named group, 1366 of the 4096. The others draw from 1 to 999 and
    // may hit a named group too.
    int drg = i % 3 == 0 ? named[rng() % std::size(named)] : 1 + static_cast<int>(rng() % 999);
    cases.push_back(
        MakeCase(rng, drg, 1 + static_cast<int>(rng() % 10), 1 + static_cast<int>(rng() % 5)));
  }
  return cases;
}

// 100 procedures: 558 walks the Tcsp pair list (its only pair at the end), 476 walks every pair
// for Tcbproc.
std::vector<BenchCase> WorstCases() {
  std::mt19937 rng(99);
  std::vector<BenchCase> cases;
  for (int drg : {558, 476}) {
    for (int k = 0; k < 8; ++k) {
      BenchCase c = MakeCase(rng, drg, 100, 3);
      // These indexes leave remainder 2 when divided by 7, while listed pairs use remainders 0 and
      // 1, so none of the first 98 codes belongs to a pair. The last two slots then hold a listed
      // pair, 1007 and 1008 for k = 1, which a search in order reaches last.
      for (int i = 0; i < 98; ++i) c.rec.Procedures[static_cast<std::size_t>(i)] = Proc(2 + 7 * i);
      c.rec.Procedures[98] = Proc(7 * k);
      c.rec.Procedures[99] = Proc(7 * k + 1);
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

// Fills the run's case record with the fields a case reader would fill, as the result loop
// does before each call (the whole record is not copied: most of it is output).
void LoadCase(TKorvalener& run, const BenchCase& c) {
  TSPGRec& r = run.Case.CaseRecord;
  const TSPGRec& in = c.rec;
  r.Age = in.Age;
  r.BirthDate = in.BirthDate;
  r.Sex = in.Sex;
  r.AdmissionDate = in.AdmissionDate;
  r.DischargeDate = in.DischargeDate;
  r.AdmissionType = in.AdmissionType;
  r.DischargeDecision = in.DischargeDecision;
  r.DischargeDestination = in.DischargeDestination;
  // Both lists are assigned whole, so the empty slots of a short case also clear codes left by a
  // longer case before it.
  r.Diagnoses = in.Diagnoses;
  r.Procedures = in.Procedures;
  std::copy(c.record.begin(), c.record.end(), run.RecordBuffer.begin());
}

// Cycles through the cases, one per iteration. The tables are fetched before the timed loop,
// whereas LoadCase runs inside it and counts towards the result. `cases` must not be empty, since
// its first element is read without a check.
void RunCases(benchmark::State& state, const std::vector<BenchCase>& cases) {
  TKorvalener& run = Tables().run();
  std::size_t i = 0;
  for (auto _ : state) {
    LoadCase(run, cases[i]);
    ComputeSpg(run.Settings, std::string_view(run.RecordBuffer.data(), kGrouperRecordBytes),
               run.Case);
    // Keeps the compiler from dropping the computation as unused.
    benchmark::DoNotOptimize(run.Case.CaseRecord.FinalDrg.data());
    if (++i == cases.size()) i = 0;
  }
  // kIsRate divides the iteration count by the measured time: 600,000 iterations in 2 seconds show
  // as 300,000 cases per second.
  state.counters["cases/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ComputeSpgTypical(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static builds the cases just once.
  static const std::vector<BenchCase> cases = TypicalCases();
  RunCases(state, cases);
}
BENCHMARK(BM_ComputeSpgTypical);

void BM_ComputeSpgWorstPairLists(benchmark::State& state) {
  static const std::vector<BenchCase> cases = WorstCases();
  RunCases(state, cases);
}
BENCHMARK(BM_ComputeSpgWorstPairLists);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
