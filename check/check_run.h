// One check of a SpiGes file against rule files: the rule files read (a malformed one stops the
// check before anything is loaded), the SpiGes file and the code lists loaded, every rule
// translated and run in the boxed-in database (check/check_database.h), its findings kept, and
// every rule that cannot run named with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/check_database.h"
#include "check/code_lists.h"
#include "check/rule_file.h"
#include "check/spiges_loader.h"
#include "check/sql_translate.h"

namespace korval {

struct CheckOptions {
  std::string spiges_file;
  std::vector<std::string> rule_files;
  std::vector<CodeListFile> code_lists;  // FindCodeLists of the --codes folder
  RuleBounds bounds;
};

struct RuleFileInfo {
  std::string path;
  std::int64_t bytes = 0;
  std::int64_t rules = 0;
};

struct RuleOutcome {
  bool ran = false;
  NotRun not_run;  // why not, when it did not run
  RuleQuery query;
  std::int64_t findings = 0;
  // Placeholders of its messages that name no column of its tables: left as written.
  std::vector<std::string> unknown_placeholders;
};

// One row of a rule's findings: the validated row and the values its placeholders name.
struct RuleFinding {
  std::int64_t key = 0;
  std::int32_t rule = 0;  // index in CheckRun::rules
  std::string values;     // one per placeholder of the rule, each ended by kValueEnd
};

// Ends each value in RuleFinding::values.
inline constexpr char kValueEnd = '\x1f';

struct CheckRun {
  std::vector<RuleFileInfo> rule_files;
  std::vector<CodeListFile> code_lists;
  std::vector<Rule> rules;
  std::vector<RuleOutcome> outcomes;  // by rule
  LoadResult load;
  std::vector<RuleFinding> findings;  // by key, then by rule; each once
  double load_seconds = 0;
  double rule_seconds = 0;

  std::int64_t RulesRun() const;
};

// Reads the rule files of `options`: throws CsvFileError for the first that cannot be read or is
// malformed.
std::vector<Rule> ReadRuleFiles(const std::vector<std::string>& paths,
                                std::vector<RuleFileInfo>* infos);

// Runs the check. Throws CsvFileError (a rule file or code list), SpigesError (the SpiGes
// file), CheckDatabaseError.
CheckRun RunCheck(const CheckOptions& options);

// The values of `finding`, one per placeholder.
std::vector<std::string_view> ValuesOf(const RuleFinding& finding);

}  // namespace korval
