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

#include "bench/bench_files.h"
#include "common/platform.h"
#include "engine/grouper_input.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "engine/run_object.h"

namespace korval {
namespace {

// A run object reading the index files of bin/ with the options of an "MS" run.
std::unique_ptr<TKorvalener> MakeRun(const std::string& medstat) {
  auto run = std::make_unique<TKorvalener>(std::string(KORVAL_BIN_DIR) + "/");
  run->Case.Versions.GrouperVersion = GrouperVersionValue("1.11");
  run->Case.Versions.CostWeightVersion = "6.0";
  SetGrouperFlags(run->Case.Versions);
  SetVersionRules(run->Case.Versions);
  run->Settings.InFile = medstat;
  run->Settings.CaseTextFileName = ChangeFileExt(medstat, ".txt");
  run->Settings.GrouperInputFileName = ChangeFileExt(medstat, ".gri");
  return run;
}

// MEDSTAT file to SPG input text to grouper input file: the input half of an "MS" run.
void BM_MedstatToGrouperInput(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Generated(cases));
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
  auto run = MakeRun(Files().Generated(cases));
  DetectMedstatLayout(*run);
  for (auto _ : state) ConvertMedstat(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_ConvertMedstat)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGrouperInput(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Generated(cases));
  DetectMedstatLayout(*run);
  ConvertMedstat(*run);
  for (auto _ : state) WriteGrouperInput(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_WriteGrouperInput)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
