/*
 * Renders a finished check for people, as plain text and as an HTML page. Both renderers share the
 * helpers for the file, rules and findings lines, the ranking of rules by findings and the
 * grouping of rules not run, so their figures agree. Everything is computed from the CheckRun,
 * which stays unchanged; the rule indexes used here are valid for run.rules and run.outcomes
 * alike. The HTML page takes its list of findings from ForEachFindingRow, so it has the same order
 * as the findings file.
 */
#include "check/check_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "check/check_findings.h"
#include "check/rule_messages.h"

namespace korval {

namespace {

std::string Count(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Padded(std::string text, std::size_t width) {
  // Pads by characters, not bytes (short texts hold umlauts).
  std::size_t chars = 0;
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are not counted.
  // "für" has 4 bytes but counts 3, so a width of 5 adds two spaces.
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  // Measures bytes, which is enough for the digits it is given. A text that is too long is
  // returned whole, so a large number shifts its line rather than losing digits.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Names joined by ", " in lines of at most `width` characters, each line indented.
std::string Wrapped(const std::vector<std::string>& names, std::size_t width,
                    std::string_view indent) {
  std::string out, line;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The comma belongs to the item and counts towards the width, so no line starts with one.
    const std::string item = names[i] + (i + 1 < names.size() ? "," : "");
    // The 1 is the space before the item. At width 10, "AAAA," and "BBBB," need 5 + 1 + 5 = 11, so
    // the second starts a new line. An item longer than the width gets a line of its own, uncut;
    // the indent is not counted.
    if (!line.empty() && line.size() + 1 + item.size() > width) {
      out.append(indent).append(line).push_back('\n');
      line.clear();
    }
    if (!line.empty()) line.push_back(' ');
    line.append(item);
  }
  if (!line.empty()) out.append(indent).append(line).push_back('\n');
  return out;
}

// Keeps the index beside the number, so that sorting does not lose which rule it belongs to.
struct RuleCount {
  std::size_t rule;
  std::int64_t findings;
};

std::vector<RuleCount> RulesWithFindings(const CheckRun& run) {
  std::vector<RuleCount> counts;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    if (run.outcomes[i].ran && run.outcomes[i].findings > 0)
      counts.push_back({i, run.outcomes[i].findings});
  }
  // Errors come before warnings whatever their numbers, then the larger number first: an error
  // with 2 findings stands above a warning with 500. Rules that tie stay in the order of the rule
  // files.
  std::stable_sort(counts.begin(), counts.end(), [&](const RuleCount& a, const RuleCount& b) {
    const bool ea = run.rules[a.rule].severity == RuleSeverity::kError;
    const bool eb = run.rules[b.rule].severity == RuleSeverity::kError;
    if (ea != eb) return ea;
    return a.findings > b.findings;
  });
  return counts;
}

// Goes over the input once, so the ampersand of an entity it has just written is not escaped
// again. Single quotes stay as they are: in an attribute, the result would need double quotes
// around it.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

struct Totals {
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
};

// A finding has no severity of its own; it is looked up through its rule. Values that are no
// number belong to no rule and all count as errors.
Totals FindingTotals(const CheckRun& run) {
  Totals t;
  for (const RuleFinding& f : run.findings) {
    ++(run.rules[static_cast<std::size_t>(f.rule)].severity == RuleSeverity::kError ? t.errors
                                                                                    : t.warnings);
  }
  t.errors += static_cast<std::int64_t>(run.load.findings.size());
  return t;
}

std::string FileLine(const CheckRun& run) {
  const LoadResult& l = run.load;
  std::string line = l.file + ": " + Count(l.cases, "case", "cases") + " at " +
                     Count(l.sites, "site", "sites") + ", " +
                     Count(static_cast<std::int64_t>(l.rows.size()), "row", "rows");
  std::string tables;
  for (const auto& [table, rows] : l.rows_by_table) {
    // Tables without rows are left out, and without any table left the parentheses go too.
    if (rows == 0) continue;
    tables.append(tables.empty() ? "" : ", ").append(table + " " + std::to_string(rows));
  }
  if (!tables.empty()) line.append(" (").append(tables).append(")");
  return line;
}

std::string RulesLine(const CheckRun& run) {
  std::int64_t rules = static_cast<std::int64_t>(run.rules.size());
  // The rules not run are the difference, so the two numbers always add up to the total.
  const std::int64_t ran = run.RulesRun();
  return Count(rules, "rule", "rules") + " in " +
         Count(static_cast<std::int64_t>(run.rule_files.size()), "file", "files") + ": " +
         std::to_string(ran) + " run, " + std::to_string(rules - ran) + " not run";
}

std::string FindingsLine(const CheckRun& run) {
  const Totals t = FindingTotals(run);
  return Count(t.errors + t.warnings, "finding", "findings") + " (" +
         Count(t.errors, "error", "errors") + ", " + Count(t.warnings, "warning", "warnings") +
         ") in " + Count(CasesWithFindings(run), "case", "cases");
}

}  // namespace

std::vector<NotRunGroup> GroupNotRun(const CheckRun& run) {
  std::vector<NotRunGroup> groups;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    const RuleOutcome& o = run.outcomes[i];
    if (o.ran) continue;
    // Kind and subject must both match: the same subject under another kind makes a group of its
    // own. The search is linear over the groups found so far.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const NotRunGroup& g) {
      return g.kind == o.not_run.kind && g.subject == o.not_run.subject;
    });
    if (g == groups.end()) {
      groups.push_back({o.not_run.kind, o.not_run.subject, {}});
      // push_back may move the elements and makes the old end iterator invalid, so g is taken anew
      // before it is used below.
      g = groups.end() - 1;
    }
    g->rules.push_back(i);
  }
  // The largest group comes first. The sort is stable, so groups of equal size stay in the order
  // in which their first rule came.
  std::stable_sort(groups.begin(), groups.end(), [](const NotRunGroup& a, const NotRunGroup& b) {
    return a.rules.size() > b.rules.size();
  });
  return groups;
}

std::int64_t CasesWithFindings(const CheckRun& run) {
  // A set, so a case with three findings counts once, also when they come from both lists.
  // Findings on rows outside any case (negative index) are not counted here, though they are in
  // the totals.
  std::set<std::int32_t> cases;
  auto add = [&](std::int64_t key) {
    const std::int32_t c = run.load.rows[static_cast<std::size_t>(key - 1)].case_index;
    if (c >= 0) cases.insert(c);
  };
  for (const RuleFinding& f : run.findings) add(f.key);
  for (const LoadFinding& f : run.load.findings) add(f.key);
  return static_cast<std::int64_t>(cases.size());
}

std::string CheckSummaryText(const CheckRun& run, RuleLanguage language,
                             const std::string& findings_file) {
  std::string out = "korvalcheck: " + FileLine(run) + "\n";
  for (const RuleFileInfo& f : run.rule_files) {
    out.append("Rule file ")
        .append(f.path)
        .append(": ")
        .append(Count(f.rules, "rule", "rules"))
        .append("\n");
  }
  for (const CodeListFile& f : run.code_lists) {
    out.append("Code list ")
        .append(f.table)
        .append(": ")
        .append(Count(f.rows, "row", "rows"))
        .append("\n");
  }
  out.append("Rules: ").append(RulesLine(run)).append("\n");
  out.append("Findings: ").append(FindingsLine(run));
  // An empty name leaves out the "in" part and still gives the number of findings.
  if (!findings_file.empty()) out.append(", in ").append(findings_file);
  out.append("\n");

  const std::vector<RuleCount> counts = RulesWithFindings(run);
  if (!counts.empty() || !run.load.findings.empty()) {
    out.append("\nFindings by rule\n");
    if (!run.load.findings.empty()) {
      // The blanks are set by hand to line up with the rule lines below: there "error" is padded
      // to the 7 letters of "warning" and two spaces follow, here four spaces follow "error".
      out.append("  ")
          .append(Padded(std::string(kCheckValueNotNumber), 16))
          .append(" error    ")
          .append(RightAligned(std::to_string(run.load.findings.size()), 8))
          .append("  a value of a number attribute that is no number\n");
    }
    for (const RuleCount& c : counts) {
      const Rule& r = run.rules[c.rule];
      out.append("  ")
          .append(Padded(r.name, 16))
          .append(" ")
          .append(r.severity == RuleSeverity::kError ? "error  " : "warning")
          .append("  ")
          .append(RightAligned(std::to_string(c.findings), 8))
          .append("  ")
          .append(r.ShortTextIn(language))
          .append("\n");
    }
  }
  const std::vector<NotRunGroup> groups = GroupNotRun(run);
  if (!groups.empty()) {
    out.append("\nRules not run, by reason\n");
    for (const NotRunGroup& g : groups) {
      out.append(RightAligned(std::to_string(g.rules.size()), 6))
          .append("  ")
          .append(g.subject)
          .append("\n");
      // The names follow below the subject, indented to the column where it starts: 6 digits and 2
      // spaces make 8.
      std::vector<std::string> names;
      for (std::size_t i : g.rules) names.push_back(run.rules[i].name);
      out.append(Wrapped(names, 90, "        "));
    }
  }
  std::vector<std::string> unknown;
  for (std::size_t i = 0; i < run.rules.size(); ++i) {
    // RunCheck fills this list just for rules that could be translated, so a rule refused before
    // that adds nothing here.
    for (const std::string& p : run.outcomes[i].unknown_placeholders) {
      unknown.push_back(run.rules[i].name + " " + p);
    }
  }
  if (!unknown.empty()) {
    out.append("\nPlaceholders that name no column of their rule (shown as written)\n");
    out.append(Wrapped(unknown, 90, "  "));
  }
  if (!run.load.unknown_attributes.empty()) {
    out.append("\nAttributes not loaded (no column of the rules' tables)\n");
    std::vector<std::string> names;
    for (const auto& [name, n] : run.load.unknown_attributes) {
      names.push_back(name + " (" + Count(n, "value", "values") + ")");
    }
    out.append(Wrapped(names, 90, "  "));
  }
  return out;
}

// Text from the input file and the rule files goes through Escaped before it enters the page.
// Numbers are appended as they are. A new column that shows such text must be escaped too.
std::string CheckHtml(const CheckRun& run, RuleLanguage language, bool strict) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n"
      "<title>korvalcheck: " +
      Escaped(run.load.file) +
      "</title>\n"
      "<style>body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse;"
      "margin:1em 0}td,th{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:"
      "top}th{background:#eee}td.n{text-align:right}.error{color:#a00}.warning{color:#a60}"
      "</style></head><body>\n";
  h.append("<h1>korvalcheck</h1>\n<p>").append(Escaped(FileLine(run))).append("</p>\n");
  h.append("<p>Rules: ")
      .append(Escaped(RulesLine(run)))
      .append("<br>Findings: ")
      .append(Escaped(FindingsLine(run)))
      .append("</p>\n");
  const std::vector<RuleCount> counts = RulesWithFindings(run);
  // This table holds rules alone. Values that are no number are counted in the findings line above
  // and listed in the findings table below.
  if (!counts.empty()) {
    h.append(
        "<h2>Findings by rule</h2>\n<table><tr><th>Rule</th><th>Severity</th><th>Findings</th>"
        "<th>Text</th></tr>\n");
    for (const RuleCount& c : counts) {
      const Rule& r = run.rules[c.rule];
      // The word serves both as the cell's text and as its CSS class, so it must match the .error
      // and .warning styles above.
      const std::string severity = r.severity == RuleSeverity::kError ? "error" : "warning";
      h.append("<tr><td>")
          .append(Escaped(r.name))
          .append("</td><td class=\"")
          .append(severity)
          .append("\">")
          .append(severity)
          .append("</td><td class=\"n\">")
          .append(std::to_string(c.findings))
          .append("</td><td>")
          .append(Escaped(r.ShortTextIn(language)))
          .append("</td></tr>\n");
    }
    h.append("</table>\n");
  }
  const std::vector<NotRunGroup> groups = GroupNotRun(run);
  if (!groups.empty()) {
    h.append(std::string("<h2>Rules not run</h2>\n<p>") +
             (strict ? "With --strict, every rule not run is an error." : "") +
             "</p>\n<table><tr><th>Rules</th><th>Reason</th><th>Names</th></tr>\n");
    for (const NotRunGroup& g : groups) {
      std::string names;
      for (std::size_t i : g.rules)
        names.append(names.empty() ? "" : ", ").append(run.rules[i].name);
      h.append("<tr><td class=\"n\">")
          .append(std::to_string(g.rules.size()))
          .append("</td><td>")
          .append(Escaped(g.subject))
          .append("</td><td>")
          .append(Escaped(names))
          .append("</td></tr>\n");
    }
    h.append("</table>\n");
  }
  // Rules not run do not count here, so a check with nothing but those gets no findings table.
  if (!run.findings.empty() || !run.load.findings.empty()) {
    const std::size_t rows = run.findings.size() + run.load.findings.size();
    h.append("<h2>Findings</h2>\n");
    if (rows > kHtmlFindings) {
      h.append("<p>The first " + std::to_string(kHtmlFindings) + " of " + std::to_string(rows) +
               " findings; the findings file holds all.</p>\n");
    }
    h.append(
        "<table><tr><th>Case</th><th>Line</th><th>Check</th><th>Severity</th><th>Field</th>"
        "<th>Value</th><th>Message</th></tr>\n");
    std::size_t shown = 0;
    ForEachFindingRow(run, language, strict, [&](const CheckFindingRow& r) {
      // shown is compared before it is raised: the first row compares 0, the 10000th compares 9999
      // and is written, the 10001st compares 10000 and stops. Returning false ends the whole walk,
      // so the texts of the remaining findings are never built.
      if (r.line == 0 || shown++ == kHtmlFindings) return false;  // the rules not run come last
      const std::string severity(r.severity);
      h.append("<tr><td>")
          .append(Escaped(r.case_id))
          .append("</td><td class=\"n\">")
          .append(std::to_string(r.line))
          .append("</td><td>")
          .append(Escaped(r.check))
          .append("</td><td class=\"")
          .append(severity)
          .append("\">")
          .append(severity)
          .append("</td><td>")
          .append(Escaped(r.field))
          .append("</td><td>")
          .append(Escaped(r.value))
          .append("</td><td>")
          .append(Escaped(r.note))
          .append("</td></tr>\n");
      return true;
    });
    h.append("</table>\n");
  }
  h.append("</body></html>\n");
  return h;
}

}  // namespace korval
