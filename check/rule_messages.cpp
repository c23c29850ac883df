/*
 * Fills a rule's message with the values of a finding's row. The constructor cuts the message once
 * into pieces, each a literal text or the index of a placeholder of the query, and builds the
 * field list; Message, Value and Note then only join these with one row's values. The indexes are
 * positions in query.placeholders, so `values` must be in that order.
 */
#include "check/rule_messages.h"

#include <algorithm>

#include "check/sql_lexer.h"

namespace korval {

namespace {

// The placeholder of `query` written `text` (any letter case) that names a column, or -1.
int ColumnPlaceholder(const RuleQuery& query, const std::string& text) {
  const std::string upper = UpperAscii(text);
  for (std::size_t i = 0; i < query.placeholders.size(); ++i) {
    if (UpperAscii(query.placeholders[i].text) == upper) {
      return query.placeholders[i].result_column >= 0 ? static_cast<int>(i) : -1;
    }
  }
  return -1;
}

}  // namespace

// `language` is set only when the result is true. No letter selects Romansh.
bool RuleLanguageOf(std::string_view letter, RuleLanguage& language) {
  if (letter.size() != 1) return false;
  switch (letter[0]) {
    case 'D':
    case 'd':
      language = RuleLanguage::kGerman;
      return true;
    case 'F':
    case 'f':
      language = RuleLanguage::kFrench;
      return true;
    case 'I':
    case 'i':
      language = RuleLanguage::kItalian;
      return true;
    case 'E':
    case 'e':
      language = RuleLanguage::kEnglish;
      return true;
    default:
      return false;
  }
}

FindingTexts::FindingTexts(const Rule& rule, const RuleQuery& query, RuleLanguage language)
    : short_text_(rule.ShortTextIn(language)) {
  const std::string& text = rule.MessageIn(language);
  std::size_t from = 0;
  for (const std::string& p : PlaceholdersOf(text)) {
    // The search starts behind the previous placeholder, so each is cut out at its own place; this
    // needs PlaceholdersOf to follow the order of the text.
    const std::size_t at = text.find(p, from);
    message_.push_back({text.substr(from, at - from), -1});
    const int i = ColumnPlaceholder(query, p);
    message_.push_back({i < 0 ? p : std::string(), i});
    from = at + p.size();
    // A placeholder written twice is filled twice in the message but listed once in the field and
    // the value.
    if (i >= 0 && std::find(named_.begin(), named_.end(), i) == named_.end()) named_.push_back(i);
  }
  message_.push_back({text.substr(from), -1});
  if (named_.empty()) {
    field_ = query.validated_table;
    return;
  }
  std::string table;
  for (int i : named_) {
    const Placeholder& p = query.placeholders[static_cast<std::size_t>(i)];
    // The table is written only where it changes, and the message's order is kept to stay in step
    // with Value: columns of tables A, B, A give three groups.
    if (p.table != table) {
      if (!field_.empty()) field_.append("; ");
      field_.append(p.table).append(": ");
      table = p.table;
    } else {
      field_.append(", ");
    }
    field_.append(p.attribute);
  }
}

std::string FindingTexts::Message(const std::vector<std::string_view>& values) const {
  std::string out;
  for (const Piece& piece : message_) {
    if (piece.placeholder < 0) {
      out.append(piece.text);
    } else if (static_cast<std::size_t>(piece.placeholder) < values.size()) {
      out.append(values[static_cast<std::size_t>(piece.placeholder)]);
    }
  }
  return out;
}

std::string FindingTexts::Value(const std::vector<std::string_view>& values) const {
  std::string value;
  for (std::size_t k = 0; k < named_.size(); ++k) {
    if (k > 0) value.append(", ");
    const auto i = static_cast<std::size_t>(named_[k]);
    if (i < values.size()) value.append(values[i]);
  }
  return value;
}

std::string FindingTexts::Note(const std::vector<std::string_view>& values) const {
  const std::string message = Message(values);
  if (short_text_.empty()) return message;
  if (message.empty()) return short_text_;
  return short_text_ + " (" + message + ")";
}

}  // namespace korval
