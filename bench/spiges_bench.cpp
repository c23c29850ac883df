// SpiGes input speed: synthetic cases (written once by bin/medstat_gen --spiges, 1.1 KB of XML a
// case) converted into the SPG input text, with grouper 1.11 (every code looked up in the built
// dom.inx) and the threads of a default run (one per core). Target: at least 100,000 cases per
// second at 1,000,000 cases on 2 cores (run it as `taskset -c 0,1 bin/spiges_bench`), and memory
// that does not grow with the number of cases (max_rss_kb of the 100,000- and 1,000,000-case
// runs; the smaller runs first). BM_ReadSpiges is the reader alone on one thread, for the share of
// expat; BM_ConvertMedstat the same cases from their MEDSTAT file, for comparison.
// REQUIRES: medstat_gen and the index files built in bin/ (make medstat_gen korval_data).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <string>

#include "bench/bench_files.h"
#include "common/platform.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "engine/run_object.h"
#include "engine/spiges_input.h"
#include "spiges/spiges_reader.h"

namespace korval {
namespace {

// The cores this process may run on (taskset), which a default run's thread count stands for: the
// engine itself counts the machine's cores.
int AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

std::unique_ptr<TKorvalener> MakeRun(const std::string& input, InputFormat format) {
  auto run = std::make_unique<TKorvalener>(std::string(KORVAL_BIN_DIR) + "/");
  RunSettings& s = run->Settings;
  s.Threads = AllowedCores();
  s.Versions.GrouperVersion = GrouperVersionValue("1.11");
  s.Versions.CostWeightVersion = "6.0";
  s.InFormat = format;
  SetGrouperFlags(s.Versions);
  SetVersionRules(s.Versions);
  run->Case.Versions = s.Versions;
  s.InFile = input;
  s.CaseTextFileName = ChangeFileExt(input, ".txt");
  return run;
}

// SpiGes file to SPG input text: the first stage of a "SPIGES" run.
void BM_ConvertSpiges(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Generated(cases, true), InputFormat::kSpiges);
  for (auto _ : state) ConvertSpiges(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_ConvertSpiges)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The reader alone, one thread: what expat costs.
void BM_ReadSpiges(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  const std::string path = Files().Generated(cases, true);
  for (auto _ : state) {
    SpigesReader reader;
    reader.Open(path);
    std::int64_t n = 0;
    while (reader.Next() != nullptr) ++n;
    if (n != cases) std::abort();
  }
  SetCounters(state, cases);
}
BENCHMARK(BM_ReadSpiges)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same cases from MEDSTAT records.
void BM_ConvertMedstat(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  auto run = MakeRun(Files().Generated(cases), InputFormat::kMs);
  DetectMedstatLayout(*run);
  for (auto _ : state) ConvertMedstat(*run);
  SetCounters(state, cases);
}
BENCHMARK(BM_ConvertMedstat)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
