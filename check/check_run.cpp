/*
 * Runs the whole check: reads the rules, loads the data into a SQLite database, translates each
 * rule to SQL, runs the queries and collects their rows as findings. Outcomes run parallel to
 * rules by index, and a rule that cannot be translated or is stopped keeps its place with the
 * reason. A finding packs its values into one string, which AppendShown writes and ValuesOf splits
 * again; both rely on kValueEnd ending every value.
 */
#include "check/check_run.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "check/oracle_functions.h"
#include "check/semicolon_csv.h"

namespace korval {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A value of a result row as a message shows it: NULL empty, a number as TO_CHAR writes it.
void AppendShown(sqlite3_stmt* s, int column, std::string& out) {
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
      break;
    case SQLITE_INTEGER:
      out.append(OracleNumberText(static_cast<std::int64_t>(sqlite3_column_int64(s, column))));
      break;
    case SQLITE_FLOAT:
      out.append(OracleNumberText(sqlite3_column_double(s, column)));
      break;
    default: {
      // The text is fetched before its length, so that sqlite3_column_bytes gives the length of
      // the UTF-8 form.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
      const std::string_view value(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
      // A separator inside a value becomes a space; otherwise ValuesOf would split the value and
      // shift those after it.
      for (char c : value) out.push_back(c == kValueEnd ? ' ' : c);
    }
  }
  // Written after NULL too, so an empty value keeps its place: NULL and 12 are split into "" and
  // "12".
  out.push_back(kValueEnd);
}

}  // namespace

std::int64_t CheckRun::RulesRun() const {
  return std::count_if(outcomes.begin(), outcomes.end(),
                       [](const RuleOutcome& o) { return o.ran; });
}

std::vector<std::string_view> ValuesOf(const RuleFinding& finding) {
  std::vector<std::string_view> values;
  std::string_view rest = finding.values;
  // The views point into finding.values, so the finding must outlive them. Each value must have
  // its end mark: without it, find gives npos, end + 1 wraps to 0 and the loop would not advance.
  while (!rest.empty()) {
    const std::size_t end = rest.find(kValueEnd);
    values.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return values;
}

std::vector<Rule> ReadRuleFiles(const std::vector<std::string>& paths,
                                std::vector<RuleFileInfo>* infos) {
  std::vector<Rule> rules;
  for (const std::string& path : paths) {
    const std::string bytes = ReadWholeFile(path);
    std::vector<Rule> file_rules = ParseRuleFile(bytes, path);
    for (const Rule& r : file_rules) {
      // rules holds the earlier files alone at this point, as the rules of this file are added
      // after the loop.
      for (const Rule& before : rules) {
        if (before.name == r.name) {
          throw CsvFileError(path, r.line,
                             "the rule name " + r.name + " came before, in " + before.file +
                                 " on line " + std::to_string(before.line));
        }
      }
    }
    if (infos != nullptr) {
      infos->push_back({path, static_cast<std::int64_t>(bytes.size()),
                        static_cast<std::int64_t>(file_rules.size())});
    }
    for (Rule& r : file_rules) rules.push_back(std::move(r));
  }
  return rules;
}

CheckRun RunCheck(const CheckOptions& options) {
  CheckRun run;
  run.rules = ReadRuleFiles(options.rule_files, &run.rule_files);
  run.code_lists = options.code_lists;

  const auto load_start = std::chrono::steady_clock::now();
  CheckDatabase database;
  RuleSchema schema;
  run.load = LoadSpiges(options.spiges_file, database, schema);
  LoadCodeLists(run.code_lists, database, schema);

  run.outcomes.resize(run.rules.size());
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    // Caught per rule, so one that cannot be translated does not keep the others from running.
    // Other exceptions end the check.
    try {
      run.outcomes[i].query = TranslateRule(run.rules[i], schema);
      run.outcomes[i].ran = true;
    } catch (const RuleNotRun& e) {
      run.outcomes[i].not_run = e.not_run;
    }
  }
  // Changes to the tables belong before BoxIn and the first query; the rules are translated by
  // then.
  CreateMissingColumns(database, schema);
  run.load_seconds = SecondsSince(load_start);

  const auto rule_start = std::chrono::steady_clock::now();
  database.BoxIn(options.bounds);
  std::vector<RuleFinding> rows;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    RuleOutcome& outcome = run.outcomes[i];
    if (!outcome.ran) continue;
    for (const Placeholder& p : outcome.query.placeholders) {
      if (p.result_column < 0) outcome.unknown_placeholders.push_back(p.text);
    }
    const std::size_t first = rows.size();
    const auto rule = static_cast<std::int32_t>(i);
    const std::optional<NotRun> stop = database.Run(outcome.query.sql, [&](sqlite3_stmt* s) {
      RuleFinding f;
      f.key = sqlite3_column_int64(s, 0);
      f.rule = rule;
      for (const Placeholder& p : outcome.query.placeholders) {
        if (p.result_column >= 0) {
          AppendShown(s, p.result_column, f.values);
        } else {
          // An unknown placeholder gets an empty value, so the n-th value still belongs to the
          // n-th placeholder.
          f.values.push_back(kValueEnd);
        }
      }
      rows.push_back(std::move(f));
    });
    if (stop) {
      rows.resize(first);  // a rule that did not run to its end has no findings
      outcome.ran = false;
      outcome.not_run = *stop;
      outcome.not_run.reason = stop->reason;
      continue;
    }
    // A join that repeats a row with the same values gives one finding.
    std::sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
              [](const RuleFinding& a, const RuleFinding& b) {
                return a.key != b.key ? a.key < b.key : a.values < b.values;
              });
    // unique drops equal neighbours only, hence the sort before it. Rows (7, A), (7, B), (7, A)
    // become two findings. Both steps start at first and leave the findings of earlier rules
    // alone.
    rows.erase(std::unique(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                           [](const RuleFinding& a, const RuleFinding& b) {
                             return a.key == b.key && a.values == b.values;
                           }),
               rows.end());
    outcome.findings = static_cast<std::int64_t>(rows.size() - first);
  }
  // ForEachFindingRow needs this key order for its merge. Being stable, the sort keeps findings of
  // one rule on one row in the order of their values.
  std::stable_sort(rows.begin(), rows.end(), [](const RuleFinding& a, const RuleFinding& b) {
    return a.key != b.key ? a.key < b.key : a.rule < b.rule;
  });
  run.findings = std::move(rows);
  run.rule_seconds = SecondsSince(rule_start);
  return run;
}

}  // namespace korval
