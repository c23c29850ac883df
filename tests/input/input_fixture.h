// Helpers of the case-input tests: a run object whose program folder is a temporary folder
// (so that it opens a fixture dom.inx built there), and the splitting and building of "|" lines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/options.h"
#include "engine/run_object.h"
#include "tests/support/test_support.h"

namespace korval::test {

// Mappings of the fixture dom.inx: column 2 holds the mapped code.
inline constexpr const char* kFixtureDomTsv =
    "cw6.0_YICD_I251\t\tI259\n"
    "cw6.0_YICD_J960\t\tJ9600\n"
    "cw6.0_YICD_Z380\tX\t\n"                       // column 2 empty: no mapping
    "cw6.0_YICD_ABCDEFGHIJKLMNOPQRST\t\tLONG20\n"  // a key of exactly 31 bytes
    "cw6.0_YCHOP_887210\t\t990410\n"
    "cw6.0_YCHOP_0051\t\t3606XY\n"
    "cw6.0_YCHOP_9955\t\t12\n"
    "cw6.0_YCHOP_ABCDEFGHIJKLMNOPQRS\t\tLONG19\n"  // a key of exactly 31 bytes
    "cw6.0_Lcdef_0051\tKEY\n";

// A run object opening `dir`'s index files, with the grouper version `grouper` and its flags
// (in its settings and its case work).
inline std::unique_ptr<TKorvalener> MakeRun(const TempDir& dir, const std::string& grouper) {
  auto run = std::make_unique<TKorvalener>(dir.path());
  VersionSet& v = run->Settings.Versions;
  v.GrouperVersion = GrouperVersionValue(grouper);
  v.CostWeightVersion = "6.0";
  SetGrouperFlags(v);
  SetVersionRules(v);
  run->Case.Versions = v;
  return run;
}

// The fields of a written line: the text before each "|". Text after the last "|" (there should
// be none) comes back as one more field.
inline std::vector<std::string> SplitBars(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1) {
    fields.emplace_back(line.substr(start, bar - start));
  }
  if (start < line.size()) fields.emplace_back(line.substr(start));
  return fields;
}

// A line of `count` fields, each followed by "|": field n (1-based) holds values[n], the others
// are empty.
inline std::string BarLine(int count, const std::map<int, std::string>& values) {
  std::string line;
  for (int n = 1; n <= count; ++n) {
    auto it = values.find(n);
    if (it != values.end()) line += it->second;
    line += '|';
  }
  return line;
}

}  // namespace korval::test
