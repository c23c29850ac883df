// korvalcheck's speed: a generated SpiGes file of 100,000 cases (bin/medstat_gen --spiges, 1.1 KB
// of XML a case) loaded into the rules' tables and checked against a generated rule file of 400
// rules of the shapes of the office's published file (our own rules: missing attributes, code
// lists written out, ranges, parts of dates and codes compared with numbers, dates with their
// hours, treatments and diagnoses looked for in the same case, duplicates found by GROUP BY, a
// join per rule to the case's administrative data). Target: loading and checking within 60 s on
// 2 cores (run it as `taskset -c 0,1 bin/check_bench`); memory is max_rss_kb. The counters also
// give the seconds of the loading and of the rules, and the rules run and findings made.
// REQUIRES: medstat_gen and the index files built in bin/ (make medstat_gen korval_data).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "common/platform.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern = (fs::temp_directory_path() / "korval-check-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern + "/";
  }
  ~BenchFiles() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Cases(int cases) {
    const std::string path = dir_ + "cases" + std::to_string(cases) + ".xml";
    if (!FileExists(path)) {
      const std::vector<std::string> argv{std::string(KORVAL_BIN_DIR) + "/medstat_gen",
                                          "--spiges",
                                          std::to_string(cases),
                                          "2011",
                                          "long",
                                          path};
      if (!StartProcessAndWaitForEnd(argv, true).exited || FileSizeOf(path) <= 0) std::abort();
    }
    return path;
  }
  // The generated rule file of 400 rules.
  std::string Rules();

 private:
  std::string dir_;
};

// The where clauses, one shape a line, with how many rules of the 400 take it (about as often as
// the office's file has it): $A an attribute of the administrative data, $N a small number, $L a
// letter of a code's chapter.
struct Shape {
  int rules;
  const char* where;
};
constexpr Shape kShapes[] = {
    {150, "adm.UV_ABC_FALL IN ('A', 'C') AND adm.$A IS NULL"},
    {60, "adm.$A IS NOT NULL AND adm.$A NOT IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 55, 66)"},
    {30, "adm.UV_ALTER IS NOT NULL AND adm.UV_ALTER NOT BETWEEN 0 AND 120 + $N"},
    {20, "adm.UV_ABC_FALL = 'A' AND SUBSTR(adm.UV_EINTRITTSDATUM, 5, 2) > 12 + $N / 100"},
    {20,
     "SUBSTR(adm.UV_AUSTRITTSDATUM, 7, 2) > 31 OR SUBSTR(adm.UV_EINTRITTSDATUM, 1, 4) < 1900 + $N"},
    {25,
     "LENGTH(adm.UV_EINTRITTSDATUM) = 10 AND LENGTH(adm.UV_AUSTRITTSDATUM) = 10 AND "
     "(TO_DATE(adm.UV_AUSTRITTSDATUM, 'YYYYMMDDHH24') - TO_DATE(adm.UV_EINTRITTSDATUM, "
     "'YYYYMMDDHH24')) * 24 < $N / 20"},
    {25,
     "adm.UV_GESCHLECHT = 1 AND EXISTS (SELECT 1 FROM [DIAGNOSE dia] WHERE dia.UV_FALL_ID = "
     "adm.UV_FALL_ID AND dia.UV_DIAGNOSE_KODE LIKE 'O$N%')"},
    {25,
     "adm.UV_ALTER > 100 AND NOT EXISTS (SELECT 1 FROM [BEHANDLUNG beh] WHERE beh.UV_FALL_ID = "
     "adm.UV_FALL_ID AND beh.UV_BEHANDLUNG_CHOP LIKE '$N%')"},
    {6,
     "adm.UV_ABC_FALL IN ('A', 'C') AND adm.UV_FALL_ID IN (SELECT dia.UV_FALL_ID FROM [DIAGNOSE "
     "dia] GROUP BY dia.UV_FALL_ID, dia.UV_DIAGNOSE_KODE HAVING COUNT (*) > 1)"},
    {5, "(SELECT COUNT(*) FROM [DIAGNOSE d] WHERE d.UV_FALL_ID = adm.UV_FALL_ID) > 20 + $N"},
    {5, "adm.UV_ADMIN_URLAUB IS NOT NULL AND MOD(adm.UV_ADMIN_URLAUB, $N) <> 0"},
    {1,
     "adm.UV_WOHNORT_MEDSTAT IS NOT NULL AND NOT REGEXP_LIKE(adm.UV_WOHNORT_MEDSTAT, "
     "'^[1-9][0-9]{3}$')"},
    {8, "NVL(adm.UV_AUFENTHALT_IPS, 0) > 0 AND adm.UV_NEMS IS NULL AND adm.UV_ALTER > 50 + $N"},
};
// The DIAGNOSE rules: validated row by row, joined to the administrative data.
constexpr Shape kRowShapes[] = {
    {10,
     "adm.UV_ABC_FALL IN ('A', 'C') AND d.UV_DIAGNOSE_KODE LIKE '$L$N%' AND "
     "adm.UV_GESCHLECHT = 1"},
    {5,
     "adm.UV_ALTER > 100 + $N / 10 AND SUBSTR(d.UV_DIAGNOSE_KODE, 2, 2) IN (20, 21, 22, 24, 38, "
     "50)"},
    {5, "d.UV_DIAGNOSE_POA = 9 AND d.UV_DIAGNOSE_ID > $N"},
};
constexpr const char* kAttributes[] = {
    "UV_EINTRITT_AUFENTHALT", "UV_EINTRITTSART",        "UV_EINW_INSTANZ", "UV_LIEGEKLASSE",
    "UV_VERSICHERUNGSKLASSE", "UV_GRUNDVERSICHERUNG",   "UV_TARIF",        "UV_AUSTRITTSENTSCHEID",
    "UV_AUSTRITT_AUFENTHALT", "UV_AUSTRITT_BEHANDLUNG", "UV_GESCHLECHT",   "UV_ADMIN_URLAUB"};

std::string Filled(std::string shape, std::mt19937& random) {
  const std::string values[] = {std::string(kAttributes[random() % std::size(kAttributes)]),
                                std::to_string(2 + random() % 90),
                                std::string(1, static_cast<char>('A' + random() % 26))};
  const char* names[] = {"$A", "$N", "$L"};
  for (int k = 0; k < 3; ++k) {
    for (std::size_t at; (at = shape.find(names[k])) != std::string::npos;) {
      shape.replace(at, 2, values[k]);
    }
  }
  return shape;
}

std::string BenchFiles::Rules() {
  const std::string path = dir_ + "rules.csv";
  std::mt19937 random(2011);
  std::ofstream out(path, std::ios::binary);
  out << "name;number;description;validated_business_object;validated_business_object_alias;"
         "severity_level;join_clause;where_clause;message_de;message_en;message_fr;message_it;"
         "message_rm;short_text_de;short_text_en;short_text_fr;short_text_it;short_text_rm\r\n";
  int number = 5000;
  auto write = [&](const Shape& shape, bool per_row) {
    for (int i = 0; i < shape.rules; ++i, ++number) {
      out << "KV_RULE" << number << ";" << number << ";Regel " << number << ";"
          << (per_row ? "DIAGNOSE;d" : "ADMINISTRATIVES;adm") << ";"
          << (number % 4 ? "error" : "warning") << ";"
          << (per_row ? "JOIN [ADMINISTRATIVES adm] ON adm.UV_FALL_ID = d.UV_FALL_ID" : "") << ";"
          << Filled(shape.where, random)
          << ";ABC_FALL = [adm.UV_ABC_FALL], ALTER = [adm.UV_ALTER], TARIF = [adm.UV_TARIF];;"
             "ABC_FALL = [adm.UV_ABC_FALL];;;Bitte prüfen.;;Veuillez vérifier.;;\r\n";
    }
  };
  for (const Shape& shape : kShapes) write(shape, false);
  for (const Shape& shape : kRowShapes) write(shape, true);
  return path;
}

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void BM_Check(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  CheckOptions options;
  options.spiges_file = Files().Cases(cases);
  options.rule_files = {Files().Rules()};
  CheckRun run;
  for (auto _ : state) run = RunCheck(options);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_kb"] = static_cast<double>(usage.ru_maxrss);
  state.counters["load_s"] = run.load_seconds;
  state.counters["rules_s"] = run.rule_seconds;
  state.counters["rules_run"] = static_cast<double>(run.RulesRun());
  state.counters["findings"] = static_cast<double>(run.findings.size());
}
BENCHMARK(BM_Check)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
