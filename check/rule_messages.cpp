#include "check/rule_messages.h"

#include "check/sql_lexer.h"

namespace korval {

namespace {

// The placeholder of `query` written `text` (any letter case), or -1.
int PlaceholderIndex(const RuleQuery& query, const std::string& text) {
  const std::string upper = UpperAscii(text);
  for (std::size_t i = 0; i < query.placeholders.size(); ++i) {
    if (UpperAscii(query.placeholders[i].text) == upper) return static_cast<int>(i);
  }
  return -1;
}

// The distinct placeholders of the message in `language` that name a column, in order.
std::vector<int> NamedColumns(const Rule& rule, const RuleQuery& query, RuleLanguage language) {
  std::vector<int> named;
  for (const std::string& text : PlaceholdersOf(rule.MessageIn(language))) {
    const int i = PlaceholderIndex(query, text);
    if (i < 0 || query.placeholders[static_cast<std::size_t>(i)].result_column < 0) continue;
    bool seen = false;
    for (int n : named) seen = seen || n == i;
    if (!seen) named.push_back(i);
  }
  return named;
}

}  // namespace

bool RuleLanguageOf(std::string_view letter, RuleLanguage& language) {
  if (letter.size() != 1) return false;
  switch (letter[0]) {
    case 'D': case 'd': language = RuleLanguage::kGerman; return true;
    case 'F': case 'f': language = RuleLanguage::kFrench; return true;
    case 'I': case 'i': language = RuleLanguage::kItalian; return true;
    case 'E': case 'e': language = RuleLanguage::kEnglish; return true;
    default: return false;
  }
}

std::string FilledText(const std::string& text, const RuleQuery& query,
                       const std::vector<std::string_view>& values) {
  std::string out;
  std::size_t from = 0;
  for (const std::string& p : PlaceholdersOf(text)) {
    const std::size_t at = text.find(p, from);
    out.append(text, from, at - from);
    const int i = PlaceholderIndex(query, p);
    if (i >= 0 && query.placeholders[static_cast<std::size_t>(i)].result_column >= 0 &&
        static_cast<std::size_t>(i) < values.size()) {
      out.append(values[static_cast<std::size_t>(i)]);
    } else {
      out.append(p);
    }
    from = at + p.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string FindingField(const Rule& rule, const RuleQuery& query, RuleLanguage language) {
  const std::vector<int> named = NamedColumns(rule, query, language);
  if (named.empty()) return query.validated_table;
  std::string field;
  std::string table;
  for (int i : named) {
    const Placeholder& p = query.placeholders[static_cast<std::size_t>(i)];
    if (p.table != table) {
      if (!field.empty()) field.append("; ");
      field.append(p.table).append(": ");
      table = p.table;
    } else {
      field.append(", ");
    }
    field.append(p.attribute);
  }
  return field;
}

std::string FindingValue(const Rule& rule, const RuleQuery& query,
                         const std::vector<std::string_view>& values, RuleLanguage language) {
  std::string value;
  bool first = true;
  for (int i : NamedColumns(rule, query, language)) {
    if (!first) value.append(", ");
    first = false;
    if (static_cast<std::size_t>(i) < values.size()) value.append(values[static_cast<std::size_t>(i)]);
  }
  return value;
}

std::string FindingNote(const Rule& rule, const RuleQuery& query,
                        const std::vector<std::string_view>& values, RuleLanguage language) {
  const std::string& short_text = rule.ShortTextIn(language);
  const std::string message = FilledText(rule.MessageIn(language), query, values);
  if (short_text.empty()) return message;
  if (message.empty()) return short_text;
  return short_text + " (" + message + ")";
}

}  // namespace korval
