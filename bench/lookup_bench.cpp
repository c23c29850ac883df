// Lookup speed on an index of 100,000 rows shaped like drg.inx and dom.inx together: DRG rows of
// 26 columns, list rows ("KEY") and pair-table rows of 7 columns. Targets: at least 5 million
// LookupColumn calls per second on one core (hits and misses mixed), and opening the file until
// the first lookup can be served in under 100 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/def_lookup.h"
#include "lookup/index_writer.h"
#include "lookup/read_mp_index.h"

namespace korval {
namespace {

constexpr int kDrgRows = 1000;
constexpr int kListRows = 60000;
// The remainder, 39,000 rows, so that the three kinds together give 100,000 whatever the other two
// constants are.
constexpr int kPairRows = 100000 - kDrgRows - kListRows;

const char* const kLists[] = {"Lcdef", "Litic", "Lkiduri", "Lcardio", "Laclk", "Lcm"};

// Formats one or two numbers into a key or text. A format with fewer placeholders ignores the
// extra arguments; results over 47 characters would be cut.
std::string Code(const char* format, int a, int b = 0) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// The list name rotates with i while the full number stays in the key, so keys never repeat: 7
// gives "cw6.0_Litic_000007".
std::string ListKey(int i) { return Code("cw6.0_", 0) + kLists[i % 6] + Code("_%06d", i); }
// Each first number has 97 partners: 100 gives "cw6.0_Tcbproc_0001-1003".
std::string PairKey(int i) { return Code("cw6.0_Tcbproc_%04d-%04d", i / 97, 1000 + i % 97); }

// The index file, written once into a temporary folder that goes at the end of the program.
class BenchIndex {
 public:
  BenchIndex() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korval-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    path_ = dir_ + "/bench.inx";
    std::vector<IndexRow> rows;
    rows.reserve(100000);
    for (int i = 1; i <= kDrgRows; ++i) {
      IndexRow row{Code("6.0#%d", i), {}};
      // Columns count from 1. Columns 4 and 5 hold text, the others short numbers: row 12, column
      // 3 is "3.012".
      for (int c = 1; c <= 26; ++c) {
        row.columns.push_back(c == 4 || c == 5 ? Code("Text der Gruppe %d, Spalte %d", i, c)
                                               : Code("%d.%03d", c, i % 1000));
      }
      rows.push_back(std::move(row));
    }
    for (int i = 0; i < kListRows; ++i) rows.push_back({ListKey(i), {"KEY"}});
    for (int i = 0; i < kPairRows; ++i) {
      rows.push_back({PairKey(i), {"", "", "901", "902", "", "904", Code("%d", i)}});
    }
    std::string error;
    if (!WriteIndexFile(path_, rows, {"bench.tsv"}, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  ~BenchIndex() {
    // With an error code, a failed removal is ignored rather than thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

// Built on the first call and shared by both benchmarks, so the file is written only once.
const BenchIndex& Index() {
  static BenchIndex index;
  return index;
}

struct Probe {
  std::string key;
  std::int32_t column;
};

// Half hits, half misses of the same shapes, in random order.
std::vector<Probe> Probes() {
  std::mt19937 random(42);
  std::vector<Probe> probes;
  // The count must stay a power of two, because BM_LookupColumn wraps around the probes with a bit
  // mask.
  for (int i = 0; i < 8192; ++i) {
    int n = static_cast<int>(random() % 1000000);
    bool hit = i % 2 == 0;
    // Neighbouring values of i share a shape, the even one a hit and the odd one a miss, so each
    // shape gets both equally.
    switch (i % 6) {
      case 0:
      case 1:
        // Hits fall in 1 to 1000, misses start at 1001, just past the last row written.
        probes.push_back({Code("6.0#%d", hit ? 1 + n % kDrgRows : kDrgRows + 1 + n), 4});
        break;
      case 2:
      case 3:
        probes.push_back({hit ? ListKey(n % kListRows) : ListKey(kListRows + n), 1});
        break;
      default:
        // Stored pair keys begin with 0000 to 0402, so a first number from 9000 up cannot match.
        probes.push_back(
            {hit ? PairKey(n % kPairRows) : Code("cw6.0_Tcbproc_9%03d-%04d", n % 1000, n % 10000),
             4});
    }
  }
  // Shuffling hides the regular hit and miss pattern from branch prediction; the fixed seed keeps
  // runs comparable.
  std::shuffle(probes.begin(), probes.end(), random);
  return probes;
}

void BM_LookupColumn(benchmark::State& state) {
  std::string why;
  IndexHandle handle = ReadMPIndex_Open(Index().path().c_str(), &why);
  if (!ReadMPIndex_IsOpen(handle)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<Probe> probes = Probes();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const Probe& p = probes[i++ & (probes.size() - 1)];
    std::string_view text = LookupColumn(handle, p.key, p.column, 'D');
    // An empty text counts as a miss, which works because every column probed by a hit is filled.
    found += !text.empty();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_share"] = static_cast<double>(found) / static_cast<double>(i);
  ReadMPIndex_Close(handle);
}
BENCHMARK(BM_LookupColumn);

void BM_OpenIndex(benchmark::State& state) {
  const std::string& path = Index().path();
  for (auto _ : state) {
    std::string why;
    IndexHandle handle = ReadMPIndex_Open(path.c_str(), &why);
    // The lookup belongs to the measured time, so work put off until first use is counted too.
    benchmark::DoNotOptimize(LookupColumn(handle, "6.0#1", 1, 'D'));
    // Checking and closing the handle stay outside the measured time.
    state.PauseTiming();
    if (!ReadMPIndex_IsOpen(handle)) state.SkipWithError(why.c_str());
    ReadMPIndex_Close(handle);
    state.ResumeTiming();
  }
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
