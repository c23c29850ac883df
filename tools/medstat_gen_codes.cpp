#include "tools/medstat_gen_codes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "lookup/index_table.h"

namespace korval {

namespace {

namespace fs = std::filesystem;

// dom.inx names whose keys end in a diagnosis code, a procedure code, or a pair of procedure
// codes ("code-code"); "Tccm" is keyed by a group and a procedure.
constexpr std::string_view kDiagnosisNames[] = {"Laclk", "Lnoaclk", "Lcm", "Lsuc", "YICD"};
constexpr std::string_view kProcedureNames[] = {
    "Lcdef",   "Litic",   "Listimc", "Lkiduri", "Lenmt",  "Lopknee",   "Lexcendo", "Lincendo",
    "Lcranio", "Lcardio", "Lsgd",    "Licc",    "Tdelic", "Tsingproc", "YCHOP"};
constexpr std::string_view kProcedurePairNames[] = {"Tcsp", "Tcbproc"};
constexpr std::string_view kGroupProcedureNames[] = {"Tccm"};

constexpr std::size_t kMaxCodeLength = 12;

// A code as it could stand in a MEDSTAT file: letters, digits and dots, 1 to 12 characters.
bool PlausibleCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxCodeLength) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
  });
}

void AddProcedure(std::string_view code, std::vector<std::string>& to) {
  // The sex variants "645X1"/"645X2" of the single-procedure table stand for the code "645".
  if (code.size() > 2 && code[code.size() - 2] == 'X' &&
      (code.back() == '1' || code.back() == '2')) {
    code.remove_suffix(2);
  }
  if (PlausibleCode(code)) to.emplace_back(code);
}

// The code part of `key` after "_<name>_", or empty when the key is not of that name.
std::string_view CodeAfter(std::string_view key, std::string_view name) {
  std::string pattern = "_";
  pattern.append(name).append("_");
  std::size_t at = key.find(pattern);
  if (at == std::string_view::npos) return {};
  return key.substr(at + pattern.size());
}

void TakeKey(std::string_view key, MedstatCodePools& pools) {
  if (key.substr(0, 2) != "cw") return;
  for (std::string_view name : kDiagnosisNames) {
    std::string_view code = CodeAfter(key, name);
    if (PlausibleCode(code)) pools.table_diagnoses.emplace_back(code);
  }
  for (std::string_view name : kProcedureNames) {
    std::string_view code = CodeAfter(key, name);
    if (!code.empty()) AddProcedure(code, pools.table_procedures);
  }
  for (std::string_view name : kProcedurePairNames) {
    std::string_view pair = CodeAfter(key, name);
    std::size_t dash = pair.find('-');
    if (dash == std::string_view::npos) continue;
    AddProcedure(pair.substr(0, dash), pools.table_procedures);
    AddProcedure(pair.substr(dash + 1), pools.table_procedures);
  }
  for (std::string_view name : kGroupProcedureNames) {
    std::string_view pair = CodeAfter(key, name);
    std::size_t dash = pair.find('-');
    if (dash != std::string_view::npos) AddProcedure(pair.substr(dash + 1), pools.table_procedures);
  }
}

void SortUnique(std::vector<std::string>& codes) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

// Common codes of a general hospital, so that the generator has codes without any tables.
const char* const kBuiltinDiagnoses[] = {
    "I10",   "I251",  "I259", "I214", "I219",  "I480", "I500", "I501", "I639", "I694",
    "I708",  "J189",  "J440", "J441", "J209",  "J960", "E119", "E117", "E86",  "E876",
    "N390",  "N179",  "N183", "K359", "K802",  "K800", "K566", "K409", "K922", "K703",
    "S7200", "S7210", "S062", "S828", "S3250", "T814", "T845", "M170", "M161", "M5116",
    "M4806", "C509",  "C349", "C189", "C61",   "C679", "C921", "D649", "D500", "F329",
    "F101",  "F200",  "G409", "G459", "G35",   "A419", "A099", "B349", "R101", "R55",
    "R074",  "R509",  "L031", "H251", "H269",  "O800", "O820", "O342", "O720", "N40",
    "N200",  "Z966",  "Z921", "Z950", "U071",  "Z470", "Z510", "Z511", "Z380", "P073"};
const char* const kBuiltinProcedures[] = {
    "8872", "8841", "8703", "8741", "8856", "0051",   "8151", "8154",  "815411", "4523", "3722",
    "9979", "9904", "5123", "4701", "7451", "7359",   "9394", "3995",  "9955",   "0331", "8138",
    "7915", "7935", "4513", "4542", "3606", "3607",   "3961", "9604",  "9671",   "9672", "3893",
    "8622", "8628", "6029", "6821", "6849", "8108",   "8051", "1341",  "1371",   "7201", "7469",
    "9390", "9925", "9928", "9229", "0066", "399510", "8838", "874110"};
const char* const kNewbornDiagnoses[] = {"Z380", "Z381", "Z383", "P073",
                                         "P599", "P220", "P071", "P051"};
const char* const kZCodes[] = {"Z470", "Z510", "Z511", "Z512"};

}  // namespace

bool LoadCodePools(const std::string& tables, MedstatCodePools& pools, std::string& error) {
  pools = MedstatCodePools();
  pools.diagnoses.assign(std::begin(kBuiltinDiagnoses), std::end(kBuiltinDiagnoses));
  pools.procedures.assign(std::begin(kBuiltinProcedures), std::end(kBuiltinProcedures));
  pools.newborn_diagnoses.assign(std::begin(kNewbornDiagnoses), std::end(kNewbornDiagnoses));
  pools.z_codes.assign(std::begin(kZCodes), std::end(kZCodes));

  std::error_code ec;
  if (fs::is_directory(tables, ec)) {
    // The TSV sources of dom.inx: dom/*.tsv below the folder.
    fs::path dom = fs::path(tables) / "dom";
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dom, ec)) {
      if (e.path().extension() == ".tsv") files.push_back(e.path());
    }
    if (ec || files.empty()) {
      error = tables + ": no dom/*.tsv table sources in this folder";
      return false;
    }
    std::sort(files.begin(), files.end());
    std::string line;
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string_view key(line);
        key = key.substr(0, key.find_first_of("\t\r"));
        TakeKey(key, pools);
      }
    }
  } else {
    // A built index file: its keys.
    IndexTable index;
    std::string reason;
    std::string note;  // rows read instead of a stored image give the same codes
    if (!index.Load(tables.c_str(), reason, note)) {
      error = tables + ": " + reason;
      return false;
    }
    index.ForEachRow([&](const IndexTable::RowView& row) { TakeKey(row.key(), pools); });
  }
  SortUnique(pools.table_diagnoses);
  SortUnique(pools.table_procedures);
  return true;
}

}  // namespace korval
