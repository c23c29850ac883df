#include "check/check_findings.h"

#include <optional>

#include "check/rule_messages.h"
#include "common/korval_global.h"
#include "report/findings_format.h"

namespace korval {

namespace {

class Rows {
 public:
  explicit Rows(StagedFile& out) : out_(out) {
    out_.Write(kFindingsHeader);
    out_.Write("\r\n");
  }

  void Add(std::string_view case_id, std::int64_t line, std::string_view field,
           std::string_view value, std::string_view check, std::string_view severity,
           std::string_view note) {
    std::string& b = out_.buffer();
    AppendUtf8CsvField(case_id, b);
    b.push_back(',');
    if (line > 0) b.append(std::to_string(line));
    b.push_back(',');
    AppendUtf8CsvField(field, b);
    b.push_back(',');
    AppendUtf8CsvField(value, b);
    b.push_back(',');
    b.append(check);
    b.push_back(',');
    b.append(severity);
    b.push_back(',');
    AppendUtf8CsvField(note, b);
    b.append("\r\n");
    out_.MaybeFlush();
  }

 private:
  StagedFile& out_;
};

std::string_view SeverityWord(RuleSeverity s) {
  return s == RuleSeverity::kError ? kSeverityError : kSeverityWarning;
}

}  // namespace

std::string CheckFindingsFileNameOf(std::string_view spiges_file) {
  return ChangeFileExt(spiges_file, "_check_findings.csv");
}

void AppendUtf8CsvField(std::string_view utf8, std::string& out) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(utf8);
    return;
  }
  out.push_back('"');
  for (char c : utf8) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void WriteCheckFindings(const CheckRun& run, RuleLanguage language, bool strict, StagedFile& out) {
  Rows rows(out);
  const LoadResult& load = run.load;
  auto place_of = [&](std::int64_t key, std::string_view& case_id, std::int64_t& line) {
    const RowPlace& place = load.rows[static_cast<std::size_t>(key - 1)];
    case_id = place.case_index >= 0 ? std::string_view(load.case_ids[static_cast<std::size_t>(place.case_index)])
                                    : std::string_view();
    line = place.line;
  };
  std::size_t next_load = 0;
  auto load_rows_up_to = [&](std::int64_t key) {
    for (; next_load < load.findings.size() && load.findings[next_load].key <= key; ++next_load) {
      const LoadFinding& f = load.findings[next_load];
      std::string_view case_id;
      std::int64_t line = 0;
      place_of(f.key, case_id, line);
      rows.Add(case_id, line, f.table + ": " + f.attribute, f.value, kCheckValueNotNumber,
               kSeverityError,
               "no number; the rules that read " + f.table + "." + ColumnOfAttribute(f.attribute) +
                   " are not run");
    }
  };
  std::vector<std::optional<FindingTexts>> texts(run.rules.size());
  for (const RuleFinding& f : run.findings) {
    load_rows_up_to(f.key);
    const auto r = static_cast<std::size_t>(f.rule);
    const Rule& rule = run.rules[r];
    if (!texts[r]) texts[r].emplace(rule, run.outcomes[r].query, language);
    const std::vector<std::string_view> values = ValuesOf(f);
    std::string_view case_id;
    std::int64_t line = 0;
    place_of(f.key, case_id, line);
    rows.Add(case_id, line, texts[r]->field(), texts[r]->Value(values), rule.name,
             SeverityWord(rule.severity), texts[r]->Note(values));
  }
  load_rows_up_to(static_cast<std::int64_t>(load.rows.size()));
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    const RuleOutcome& o = run.outcomes[i];
    if (o.ran) continue;
    rows.Add({}, 0, run.rules[i].table, run.rules[i].name, kCheckRuleNotRun,
             strict ? kSeverityError : kSeverityWarning, o.not_run.reason);
  }
}

}  // namespace korval
