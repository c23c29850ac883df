/*
 * Builds the input of a check in code, writes it to a temporary folder and runs the check inside
 * the test's own process. A rule held as a struct becomes one line of a rule file; CheckRules puts
 * that file beside the XML and the code lists, if given, and hands back the CheckRun. The last two
 * functions then look up findings and outcomes in that result by the rule's name.
 */
#include "tests/check/check_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korval::test {

namespace {

// Quotes a field only when it holds a separator, a quote or a line end, doubling the quotes
// inside: a;b"c becomes "a;b""c", while plain and empty text stays as it is.
std::string Field(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string q("\"");
  for (char c : text) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  return q + "\"";
}

}  // namespace

std::string RuleFileText(const std::vector<TestRule>& rules) {
  std::string text = std::string(kRuleFileHeader) + "\r\n";
  for (const TestRule& r : rules) {
    // Gathers the digits of the name wherever they stand: KV_RULE9001 gives 9001; a name without
    // digits gives 0 below.
    std::string number;
    for (char c : r.name)
      if (c >= '0' && c <= '9') number.push_back(c);
    // The order must follow the 18 columns of kRuleFileHeader, where English comes before French,
    // unlike in TestRule. The description and both Romansh texts stay empty.
    const std::string fields[] = {r.name,       number.empty() ? "0" : number,
                                  "",           r.table,
                                  r.alias,      r.severity,
                                  r.join,       r.where,
                                  r.message_de, r.message_en,
                                  r.message_fr, r.message_it,
                                  "",           r.short_de,
                                  r.short_en,   r.short_fr,
                                  r.short_it,   ""};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) text.push_back(';');
      text.append(Field(fields[i]));
    }
    text.append("\r\n");
  }
  return text;
}

std::string SpigesFile(const std::string& cases) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Unternehmen xmlns=\"http://www.bfs.admin.ch/xmlns/gvs/spiges-data/1.4\" ent_id=\"7\" "
         "version=\"1.4\">\n<Standort burnr=\"11111111\">\n" +
         cases + "</Standort>\n</Unternehmen>\n";
}

CheckRun CheckRules(const std::string& xml, const std::vector<TestRule>& rules,
                    const RuleBounds& bounds,
                    const std::vector<std::pair<std::string, std::string>>& code_lists) {
  TempDir dir;
  WriteFile(dir / "data.xml", xml);
  WriteFile(dir / "rules.csv", RuleFileText(rules));
  CheckOptions options;
  options.spiges_file = dir / "data.xml";
  options.rule_files = {dir / "rules.csv"};
  options.bounds = bounds;
  if (!code_lists.empty()) {
    std::filesystem::create_directories(dir / "codes");
    for (const auto& [name, text] : code_lists) WriteFile(dir / ("codes/" + name), text);
    options.code_lists = FindCodeLists(dir / "codes");
  }
  return RunCheck(options);
}

std::vector<std::string> FindingCases(const CheckRun& run, const std::string& name) {
  std::vector<std::string> cases;
  for (const RuleFinding& f : run.findings) {
    if (run.rules[static_cast<std::size_t>(f.rule)].name != name) continue;
    // Row keys count from 1, so key 1 is rows[0]. A case with two findings is listed twice.
    const RowPlace& place = run.load.rows[static_cast<std::size_t>(f.key - 1)];
    cases.push_back(
        place.case_index < 0 ? "-" : run.load.case_ids[static_cast<std::size_t>(place.case_index)]);
  }
  return cases;
}

const RuleOutcome& OutcomeOf(const CheckRun& run, const std::string& name) {
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    if (run.rules[i].name == name) return run.outcomes[i];
  }
  ADD_FAILURE() << "no rule " << name;
  // ADD_FAILURE does not leave the function, so a reference is still owed; the static outlives the
  // call.
  static const RuleOutcome kNone;
  return kNone;
}

}  // namespace korval::test
