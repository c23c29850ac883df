// Shared by the benchmarks of the case input: a temporary folder of synthetic case files written
// once by bin/medstat_gen (removed at the end of the program), the peak memory of the process,
// and the counters of a benchmark over a number of cases.
// REQUIRES: medstat_gen built in bin/.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform.h"

namespace korval {

class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korval-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern + "/";
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The file of `cases` synthetic cases (long layout, seed 2011), generated on first use: MEDSTAT
  // records, or with `spiges` the same cases as a SpiGes file.
  std::string Generated(int cases, bool spiges = false) {
    std::string path = dir_ + "cases" + std::to_string(cases) + (spiges ? ".xml" : ".dat");
    if (!FileExists(path)) {
      std::vector<std::string> argv{std::string(KORVAL_BIN_DIR) + "/medstat_gen",
                                    std::to_string(cases), "2011", "long", path};
      if (spiges) argv.insert(argv.begin() + 1, "--spiges");
      if (!StartProcessAndWaitForEnd(argv, true).exited || FileSizeOf(path) <= 0) {
        std::fprintf(stderr, "cannot generate %s with %s\n", path.c_str(), argv[0].c_str());
        std::abort();
      }
    }
    return path;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

inline BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

inline long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Cases per second and the peak memory so far.
inline void SetCounters(benchmark::State& state, int cases) {
  state.SetItemsProcessed(state.iterations() * cases);
  state.counters["cases_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * cases, benchmark::Counter::kIsRate);
  state.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
}

}  // namespace korval
