// tabgrouper as the engine runs it: one whole process grouping a grouper input file of
// synthetic cases with the shipped dictionaries. Target: 1,000,000 records in under 10 seconds
// on one core: the time shown is the grouper's CPU time, and "records_per_second" must stay
// above 100,000.
//
// Uses tabgrouper and the dictionaries that the build puts into bin/.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInputRecord = 1625;

// The codes of one section of the shipped input dictionary, a prefix entry completed with "0",
// so that the cases meet the level tables.
std::vector<std::string> DictionaryCodes(const std::string& section) {
  std::vector<std::string> codes;
  std::ifstream in(std::string(KORVAL_BIN_DIR) + "/swissin2009.dic", std::ios::binary);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    if (!inside || line.empty() || line[0] == '#') continue;
    std::string code = line.substr(0, line.find_first_of(" \t"));
    if (!code.empty() && code.back() == '*') code.back() = '0';
    if (!code.empty() && code.size() <= 10) codes.push_back(code);
  }
  return codes;
}

// A folder holding a grouper input file of `records` synthetic cases.
class Workload {
 public:
  explicit Workload(int records) {
    // In memory where the machine offers it: the grouper is measured, not the disk.
    std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/korval-tabgrouper-bench-XXXXXX"
                                                       : "/tmp/korval-tabgrouper-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern.data());
    dir_ += "/";
    std::vector<std::string> dx = DictionaryCodes("diagnoses");
    std::vector<std::string> px = DictionaryCodes("procedures");
    if (dx.empty()) dx = {"I210", "J189", "E119"};
    if (px.empty()) px = {"3606", "8151"};
    std::ofstream out(dir_ + "cases.gri", std::ios::binary);
    std::string record(kInputRecord, ' ');
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    auto put = [&record](std::size_t column, std::string_view text) {
      std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(column - 1));
    };
    char date[16];
    for (int i = 0; i < records; ++i) {
      std::fill(record.begin(), record.end(), ' ');
      record[1623] = '\r';
      record[1624] = '\n';
      std::snprintf(date, sizeof date, "%02u/03/2011", 1 + next(9));
      put(62, date);
      std::snprintf(date, sizeof date, "%02u/03/2011", 10 + next(10));
      put(72, date);
      std::snprintf(date, sizeof date, "15/06/%04u", 1920 + next(91));
      put(86, date);
      put(102, next(2) == 0 ? "1" : "2");
      put(105, next(20) == 0 ? "2400" : "0000");
      const std::uint32_t diagnoses = 1 + next(8);
      for (std::uint32_t k = 0; k < diagnoses; ++k) put(124 + 10 * k, dx[next(dx.size())]);
      const std::uint32_t procedures = next(7);
      for (std::uint32_t k = 0; k < procedures; ++k) put(624 + 10 * k, px[next(px.size())]);
      out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
  }
  ~Workload() { fs::remove_all(dir_); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// User and system time of the ended child processes so far.
double ChildCpuSeconds() {
  struct rusage usage;
  ::getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_TabGrouper(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  Workload work(records);
  const std::string bin = KORVAL_BIN_DIR;
  const std::vector<std::string> argv{bin + "/tabgrouper",
                                      "-i",
                                      work.dir() + "cases.gri",
                                      "-u",
                                      work.dir() + "cases.gro",
                                      "-it",
                                      bin + "/swissin2009.dic",
                                      "-ut",
                                      bin + "/swissout2009.dic",
                                      "-e",
                                      "-g",
                                      "03111"};
  double wall = 0;
  for (auto _ : state) {
    // The machine may be shared: the time counted is the CPU time of the grouper process (one
    // core), the wall-clock time is reported beside it.
    const double cpu_before = ChildCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    if (!StartProcessAndWaitForEnd(argv, true).exited) {
      state.SkipWithError("tabgrouper could not be started");
      break;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    wall += took.count();
    state.SetIterationTime(ChildCpuSeconds() - cpu_before);
    if (FileSizeOf(work.dir() + "cases.gro") != static_cast<std::int64_t>(records) * 1965) {
      state.SkipWithError("tabgrouper wrote no whole output");
      break;
    }
  }
  state.counters["wall_seconds"] = wall;
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TabGrouper)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
