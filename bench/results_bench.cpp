// The "DRG" pipeline with "-no3m" on synthetic cases: read the case text and the grouper output,
// run the SPG procedure with the 6.0 rules, complete each result and write the full result
// lines. Target: at least 150,000 cases per second on one core, memory flat in the number of
// cases (compare peak_rss_mb of the two sizes).
//
// Uses the demonstration catalogue (drg.inx, dom.inx) that the build puts into bin/.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/grouper_output.h"
#include "engine/options.h"
#include "engine/result_loop.h"
#include "engine/run_object.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

// The 6.0 group codes of the catalogue, so that every case meets a row with trim points.
std::vector<std::string> CatalogueGroups() {
  std::vector<std::string> groups;
  std::ifstream in(std::string(KORVAL_SOURCE_DIR) + "/data/tables/drg/drg_6.0.tsv",
                   std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("6.0#", 0) != 0) continue;
    std::string code = line.substr(4, line.find('\t') - 4);
    if (!code.empty() && code.size() <= 3 &&
        code.find_first_not_of("0123456789") == std::string::npos) {
      groups.push_back(code);
    }
  }
  if (groups.empty()) groups = {"123", "470", "222"};
  return groups;
}

// A folder holding `cases` synthetic case lines (full layout) and their grouper output records.
class Workload {
 public:
  explicit Workload(int cases) {
    char pattern[] = "/tmp/korval-results-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    dir_ += "/";
    const std::vector<std::string> groups = CatalogueGroups();
    std::ofstream text(dir_ + "cases.spi", std::ios::binary);
    std::ofstream gro(dir_ + "cases.gro", std::ios::binary);
    std::string record(kGrouperOutputRecordSize, ' ');
    static const char* kDiagnoses[] = {"I219", "J189", "K359", "S7200", "E119", "I10", "N390"};
    static const char* kProcedures[] = {"8151", "3606", "4701", "8154", "9979", "3995"};
    for (int i = 0; i < cases; ++i) {
      int day = 1 + i % 27;
      int stay = 1 + (i * 7) % 40;
      int end_day = day + stay - 1;
      int end_month = 3 + (end_day - 1) / 28;
      end_day = 1 + (end_day - 1) % 28;
      char admission[16], discharge[16], birth[16];
      std::snprintf(admission, sizeof admission, "201002%02d%02d15", day, 6 + i % 12);
      std::snprintf(discharge, sizeof discharge, "2010%02d%02d%02d40", end_month, end_day,
                    8 + i % 10);
      std::snprintf(birth, sizeof birth, "19%02d%02d%02d", 20 + i % 80, 1 + i % 12, 1 + i % 28);
      std::string line = "DRG09|B" + std::to_string(i) + "|B||Korvalen_6.0/1.11/2011|||" + "|B" +
                         std::to_string(i) + "|A|" + std::to_string(1 + i % 2) + "|" + birth +
                         "||||" + admission + "|1|1||||0||||" + discharge + "|1|" +
                         std::to_string(1 + i % 8) + "|1|";
      int diagnoses = 1 + i % 6;
      for (int d = 0; d < 51; ++d) {
        if (d < diagnoses) line += kDiagnoses[(i + d) % 7];
        line += '|';
      }
      line += "ICD|";
      int procedures = i % 4;
      line += procedures > 0 ? kProcedures[i % 6] : "";
      line += "||";
      for (int p = 1; p < 100; ++p) {
        if (p < procedures) line += kProcedures[(i + p) % 6];
        line += '|';
      }
      line += "CHOP||||";
      for (int x = 0; x < 10; ++x) line += '|';
      line += "\r\n";
      text << line;

      std::fill(record.begin(), record.end(), ' ');
      std::string drg = groups[static_cast<std::size_t>(i) % groups.size()];
      while (drg.size() < 3) drg.insert(drg.begin(), '0');
      record.replace(kGrouperDrg.start - 1, 3, drg);
      for (int d = 0; d < diagnoses; ++d) {
        record[static_cast<std::size_t>(kGrouperDiagLevels.start - 1 + d)] =
            static_cast<char>('0' + (i + d) % 5);
      }
      for (int p = 0; p < procedures; ++p) {
        record[static_cast<std::size_t>(kGrouperProcLevels.start - 1 + p)] =
            static_cast<char>('0' + (i + p) % 3);
      }
      gro.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
  }
  ~Workload() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

double PeakRssMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DrgNo3mPipeline(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  Workload work(cases);
  TKorvalener run(std::string(KORVAL_BIN_DIR) + "/");
  if (!ReadMPIndex_IsOpen(run.Settings.DrgIndex) || !ReadMPIndex_IsOpen(run.Settings.DomIndex)) {
    state.SkipWithError("drg.inx or dom.inx missing in bin/: build the korval_data target");
    return;
  }
  run.Settings.InFormat = *InputFormatNamed("DRG");
  run.Case.Versions.CostWeightVersion = "6.0";
  run.Case.Versions.GrouperVersion = GrouperVersionValue("1.11");
  SetVersionRules(run.Case.Versions);
  run.Case.Language = 'D';
  run.Settings.CaseTextFileName = work.dir() + "cases.spi";
  run.Settings.GrouperOutputFileName = work.dir() + "cases.gro";
  run.Settings.OutFileName = work.dir() + "cases_drg.txt";
  for (auto _ : state) {
    CalculateSpg(run);
  }
  state.SetItemsProcessed(state.iterations() * cases);
  state.counters["cases_per_second"] =
      benchmark::Counter(static_cast<double>(cases), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// The smaller size first: peak memory is a high-water mark of the whole process.
BENCHMARK(BM_DrgNo3mPipeline)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
