/*
 * Turns a finished check into findings rows and writes them as CSV. ForEachFindingRow merges two
 * lists by row key, the loader's values that are no number and the rules' findings, then adds the
 * rules not run; WriteCheckFindings formats what it is handed. The merge needs both lists in
 * ascending key order. The views in a row may point into strings local to the loop, so a callback
 * must copy what it keeps.
 */
#include "check/check_findings.h"

#include <optional>
#include <vector>

#include "check/rule_messages.h"
#include "csv/csv_fields.h"
#include "csv/findings_format.h"

namespace korval {

namespace {

std::string_view SeverityWord(RuleSeverity s) {
  return s == RuleSeverity::kError ? kSeverityError : kSeverityWarning;
}

}  // namespace

void ForEachFindingRow(const CheckRun& run, RuleLanguage language, bool strict,
                       const std::function<bool(const CheckFindingRow&)>& row) {
  const LoadResult& load = run.load;
  // Keys count from 1, so key 1 is load.rows[0]. A row outside any case has a negative case_index
  // and keeps an empty case_id.
  auto placed = [&](std::int64_t key) {
    CheckFindingRow r;
    const RowPlace& place = load.rows[static_cast<std::size_t>(key - 1)];
    if (place.case_index >= 0)
      r.case_id = load.case_ids[static_cast<std::size_t>(place.case_index)];
    r.line = place.line;
    return r;
  };
  std::size_t next_load = 0;
  // The values that are no number, before the rule findings of their row.
  auto load_rows_up_to = [&](std::int64_t key) {
    // next_load lives outside the lambda, so a call goes on where the last one stopped. With
    // loader keys 2 and 5 and a rule finding at key 5, both come out before that finding.
    for (; next_load < load.findings.size() && load.findings[next_load].key <= key; ++next_load) {
      const LoadFinding& f = load.findings[next_load];
      CheckFindingRow r = placed(f.key);
      const std::string field = f.table + ": " + f.attribute;
      const std::string note = "no number; the rules that read " + f.table + "." +
                               ColumnOfAttribute(f.attribute) + " are not run";
      r.field = field;
      r.value = f.value;
      r.check = kCheckValueNotNumber;
      r.severity = kSeverityError;
      r.note = note;
      if (!row(r)) return false;
    }
    return true;
  };
  std::vector<std::optional<FindingTexts>> texts(run.rules.size());
  for (const RuleFinding& f : run.findings) {
    if (!load_rows_up_to(f.key)) return;
    const auto i = static_cast<std::size_t>(f.rule);
    const Rule& rule = run.rules[i];
    // The texts of a rule are built at its first finding and used again for its later ones.
    if (!texts[i]) texts[i].emplace(rule, run.outcomes[i].query, language);
    const std::vector<std::string_view> values = ValuesOf(f);
    const std::string value = texts[i]->Value(values);
    const std::string note = texts[i]->Note(values);
    CheckFindingRow r = placed(f.key);
    r.field = texts[i]->field();
    r.value = value;
    r.check = rule.name;
    r.severity = SeverityWord(rule.severity);
    r.note = note;
    if (!row(r)) return;
  }
  // The number of rows is the highest key, so this hands out the loader findings left after the
  // last rule finding.
  if (!load_rows_up_to(static_cast<std::int64_t>(load.rows.size()))) return;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    const RuleOutcome& o = run.outcomes[i];
    if (o.ran) continue;
    CheckFindingRow r;
    r.field = run.rules[i].table;
    r.value = run.rules[i].name;
    r.check = kCheckRuleNotRun;
    r.severity = strict ? kSeverityError : kSeverityWarning;
    r.note = o.not_run.reason;
    if (!row(r)) return;
  }
}

void WriteCheckFindings(const CheckRun& run, RuleLanguage language, bool strict, StagedFile& out) {
  out.Write(kFindingsHeader);
  out.Write("\r\n");
  ForEachFindingRow(run, language, strict, [&out](const CheckFindingRow& r) {
    std::string& b = out.buffer();
    AppendUtf8CsvField(r.case_id, b);
    b.push_back(',');
    // Without a line the field stays empty, but its comma is still written, so the later columns
    // keep their places.
    if (r.line > 0) b.append(std::to_string(r.line));
    b.push_back(',');
    AppendUtf8CsvField(r.field, b);
    b.push_back(',');
    AppendUtf8CsvField(r.value, b);
    b.push_back(',');
    b.append(r.check);
    b.push_back(',');
    b.append(r.severity);
    b.push_back(',');
    AppendUtf8CsvField(r.note, b);
    b.append("\r\n");
    out.MaybeFlush();
    return true;
  });
}

}  // namespace korval
