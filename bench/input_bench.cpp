// Case input speed: 100,000 synthetic MEDSTAT cases (written once by bin/medstat_gen, long layout)
// converted into the SPG input text and then into the grouper input file, with grouper 1.11 (so
// that every code is looked up in the built dom.inx). Target: at least 200,000 cases per second
// on one core for both steps together, and memory that does not grow with the number of cases
// (compare max_rss_kb of the 10,000- and 100,000-case runs; the smaller runs first).
// REQUIRES: medstat_gen and the index files built in bin/ (make medstat_gen korval_data).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/platform.h"
#include "engine/grouper_input.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "engine/run_object.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

// A temporary folder with one MEDSTAT file per case count, removed at the end of the program.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern = (fs::temp_directory_path() / "korval-input-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern + "/";
  }
  ~BenchFiles() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The MEDSTAT file of `cases` cases, generated on first use.
  std::string Medstat(int cases) {
    std::string path = dir_ + "cases" + std::to_string(cases) + ".dat";
    if (!FileExists(path)) {
      std::string gen = std::string(KORVAL_BIN_DIR) + "/medstat_gen";
      if (!StartProcessAndWaitForEnd({gen, std::to_string(cases), "2011", "long", path}, true)
               .exited ||
          FileSizeOf(path) <= 0) {
        std::fprintf(stderr, "cannot generate %s with %s\n", path.c_str(), gen.c_str());
        std::abort();
      }
    }
    return path;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A run object reading the index files of bin/ with the options of an "MS" run.
std::unique_ptr<TKorvalener> MakeRun(const std::string& medstat) {
  auto run = std::make_unique<TKorvalener>(std::string(KORVAL_BIN_DIR) + "/");
  run->GrouperVersion = "1.11";
  run->CostWeightVersion = "6.0";
  SetGrouperFlags(*run);
  SetVersionRules(*run);
  run->InFile = medstat;
  run->CaseTextFileName = ChangeFileExt(medstat, ".txt");
  run->GrouperInputFileName = ChangeFileExt(medstat, ".gri");
  return run;
}

void SetCounters(benchmark::State& state, int cases) {
  state.SetItemsProcessed(state.iterations() * cases);
  state.counters["cases_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * cases, benchmark::Counter::kIsRate);
  state.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
}

// MEDSTAT file to SPG input text to grouper input file: the input half of an "MS" run.
void BM_MedstatToGrouperInput(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Medstat(cases));
  for (auto _ : state) {
    DetectMedstatLayout(*run);
    ConvertMedstat(*run);
    WriteGrouperInput(*run);
  }
  SetCounters(state, cases);
}
BENCHMARK(BM_MedstatToGrouperInput)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The two steps on their own.
void BM_ConvertMedstat(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Medstat(cases));
  DetectMedstatLayout(*run);
  for (auto _ : state) ConvertMedstat(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_ConvertMedstat)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGrouperInput(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Medstat(cases));
  DetectMedstatLayout(*run);
  ConvertMedstat(*run);
  for (auto _ : state) WriteGrouperInput(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_WriteGrouperInput)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
