// Helpers of korvalcheck's tests: rule files of our own rules in the office's format, small SpiGes
// files, and a check run over them.
#pragma once

#include <string>
#include <vector>

#include "check/check_run.h"
#include "tests/support/test_support.h"

namespace korval::test {

inline constexpr const char* kRuleFileHeader =
    "name;number;description;validated_business_object;validated_business_object_alias;"
    "severity_level;join_clause;where_clause;message_de;message_en;message_fr;message_it;"
    "message_rm;short_text_de;short_text_en;short_text_fr;short_text_it;short_text_rm";

// One rule of our own. The number is taken from the name's digits when not given.
struct TestRule {
  TestRule() = default;
  TestRule(std::string name, std::string table, std::string alias, std::string where)
      : name(std::move(name)),
        table(std::move(table)),
        alias(std::move(alias)),
        where(std::move(where)) {}
  std::string name;
  std::string table = "ADMINISTRATIVES";
  std::string alias = "adm";
  std::string where;
  std::string join;
  std::string severity = "error";
  std::string message_de;
  std::string short_de;
  std::string message_fr;
  std::string short_fr;
  std::string message_it;
  std::string short_it;
  std::string message_en;
  std::string short_en;
};

// A rule file of `rules` (fields quoted where they need it), CR LF line ends.
std::string RuleFileText(const std::vector<TestRule>& rules);

// A SpiGes data file (version 1.4) of one site holding `cases` (the XML of the Fall elements).
std::string SpigesFile(const std::string& cases);

// Checks `xml` against `rules` in a temporary folder. Code lists are given as pairs of a file
// name and its text.
CheckRun CheckRules(const std::string& xml, const std::vector<TestRule>& rules,
                    const RuleBounds& bounds = {},
                    const std::vector<std::pair<std::string, std::string>>& code_lists = {});

// The fall_ids of the findings of the rule `name`, in file order ("-" for a row of no case).
std::vector<std::string> FindingCases(const CheckRun& run, const std::string& name);

// The outcome of the rule `name`.
const RuleOutcome& OutcomeOf(const CheckRun& run, const std::string& name);

}  // namespace korval::test
