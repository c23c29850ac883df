/*
 * Turns the text of the two dictionaries into level tables and ordered DRG rules. LoadDictionaries
 * reads each file whole and runs a Parser over it; the Parser cuts the text into lines and tokens,
 * follows the section headings and hands each line to the level or the rule code. The first fault
 * throws a DictionaryError, which ends the load. Tokens and the cache of code lists are views into
 * the text, so the text must stay alive and unchanged while its Parser works. The rule lists per
 * first byte are made later, on demand, from the finished rules.
 */
#include "grouper/grouper_dictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <unordered_map>

#include "common/errors.h"
namespace korval {

namespace {

enum class DictionaryKind { kInput, kOutput };
enum class Section { kNone, kDiagnoses, kProcedures, kRules };

constexpr std::string_view kKnownConditions =
    "pdx sdx proc sex age weight maxdxlevel maxproclevel proccount";
constexpr std::int32_t kMaxRangeValue = 999999;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Quote(std::string_view text) {
  std::string q("'");
  q.append(text).append("'");
  return q;
}

// The blank-separated tokens of `line` into `tokens` (cleared first; its room is kept from line to
// line).
void Tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
}

// Folds ASCII letters only, as CodeKey::From does, so that FirstLevelLine treats the same
// spellings as equal as the code table does.
std::string UpperCopy(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Aligns the digits to the right over zeros: "96" puts '9' at index 3 - 2 + 0 = 1 and '6' at index
// 2, which gives "096". `drg` is left alone when the text is refused.
bool ParseDrg(std::string_view text, std::array<char, 3>& drg) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  drg = {'0', '0', '0'};
  for (std::size_t i = 0; i < text.size(); ++i) drg[3 - text.size() + i] = text[i];
  return true;
}

// At most six characters are taken, so the sum cannot overflow. Leading zeros count towards the
// six: "0000018" is refused.
bool ParseNumber(std::string_view text, std::int32_t& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxRangeValue;
}

// Relative cost of testing a condition on one record.
int ConditionCost(const RuleCondition& c) {
  // Sex and the numeric conditions are plain comparisons, a principal diagnosis is one table
  // search, and secondary diagnoses and procedures may need one search for each code of the case.
  switch (c.kind) {
    case RuleCondition::Kind::kPrincipalDiagnosis:
      return 1;
    case RuleCondition::Kind::kSecondaryDiagnosis:
    case RuleCondition::Kind::kProcedure:
      return 2;
    default:
      return 0;
  }
}

// Reads one dictionary file's lines into the dictionary.
class Parser {
 public:
  // `name` and `dict` are kept as references and must outlive the parser.
  Parser(DictionaryKind kind, const std::string& name, GrouperDictionary& dict)
      : kind_(kind), name_(name), dict_(dict) {}

  void Parse(std::string_view text) {
    text_ = text;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      // A last line without a newline runs to the end of the text.
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      ++line_;
      // The file is read as raw bytes, so a CRLF line still carries its '\r', which would
      // otherwise become part of the last token.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ParseLine(line);
    }
    // This can only be judged after the last line, since the default may stand anywhere among the
    // rules. An input dictionary has no such line.
    if (kind_ == DictionaryKind::kOutput && !dict_.has_default)
      throw DictionaryError(name_ + ": no 'default' line in [rules]; add one, e.g. 'default 960'");
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw DictionaryError(name_ + ":" + std::to_string(line_) + ": " + message);
  }

  void ParseLine(std::string_view line) {
    // A '#' starts a comment wherever it stands, even inside a token, so no code can contain one.
    std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view>& tokens = tokens_;
    Tokens(line, tokens);
    if (tokens.empty()) return;
    if (tokens[0].front() == '[') {
      ParseHeading(tokens);
      return;
    }
    // Fail does not return, so the first case cannot run on into the second.
    switch (section_) {
      case Section::kNone:
        Fail("line before the first section heading");
      case Section::kDiagnoses:
        ParseLevel(tokens, dict_.diagnosis_levels);
        return;
      case Section::kProcedures:
        ParseLevel(tokens, dict_.procedure_levels);
        return;
      case Section::kRules:
        ParseRule(tokens);
        return;
    }
  }

  void ParseHeading(const std::vector<std::string_view>& tokens) {
    std::string_view t = tokens[0];
    // The size test refuses "[]". A blank inside the brackets splits the heading into several
    // tokens, which is refused as well.
    if (tokens.size() != 1 || t.size() < 3 || t.back() != ']')
      Fail("bad section heading; write [diagnoses], [procedures] or [rules] alone on the line");
    std::string_view name = t.substr(1, t.size() - 2);
    if (name == "diagnoses" || name == "procedures") {
      if (kind_ != DictionaryKind::kInput)
        Fail("section [" + std::string(name) +
             "] belongs in the input dictionary (-it), not in the output dictionary");
      // A heading may come again later in the file; its lines then add to the same table.
      section_ = name == "diagnoses" ? Section::kDiagnoses : Section::kProcedures;
    } else if (name == "rules") {
      if (kind_ != DictionaryKind::kOutput)
        Fail("section [rules] belongs in the output dictionary (-ut), not in the input dictionary");
      section_ = Section::kRules;
    } else {
      Fail("unknown section [" + std::string(name) + "] (known: [diagnoses] [procedures] [rules])");
    }
  }

  // A code pattern: CODE or CODE*; "*" alone is the prefix of every code.
  void ParsePattern(std::string_view token, std::string_view& code, bool& prefix) const {
    // "E11*" gives the code "E11" with `prefix` true, and "*" gives an empty code with `prefix`
    // true. "E*1" keeps its star and fails in the loop below.
    prefix = !token.empty() && token.back() == '*';
    code = prefix ? token.substr(0, token.size() - 1) : token;
    if (code.empty() && !prefix) Fail("empty code");
    if (code.size() > static_cast<std::size_t>(kMaxCodeLength))
      Fail("code " + Quote(token) + " is longer than 10 characters");
    for (char c : code) {
      // Where char is signed, bytes above 127 are negative; without the cast they would be taken
      // for control characters.
      if (c == '*' || c == ',' || c == '=' || static_cast<unsigned char>(c) < 32)
        Fail("bad code " + Quote(token) + ": '*' may only end a code; no ',', '=' or control "
             "characters");
    }
  }

  void ParseLevel(const std::vector<std::string_view>& tokens, CodeTable& table) {
    // Without this test "default 2" would be stored as level 2 of a code DEFAULT.
    if (tokens[0] == "default")
      Fail("the 'default' line belongs in the output dictionary (-ut)");
    if (tokens.size() != 2) Fail("expected a code and its level, e.g. 'E11* 2'");
    std::string_view code;
    bool prefix = false;
    ParsePattern(tokens[0], code, prefix);
    std::string_view level = tokens[1];
    if (level.size() != 1 || level[0] < '0' || level[0] > '9')
      Fail("level " + Quote(level) + " of " + Quote(tokens[0]) + " is not one digit 0 to 9");
    // Add folds letters, so "e11*" after "E11*" is a repeat. "E11" and "E11*" are different
    // patterns and may both have a level, and so may one code in both sections, as each section
    // has its own table.
    if (!table.Add(code, prefix, static_cast<std::uint8_t>(level[0] - '0'))) {
      Fail(Quote(tokens[0]) + " already has a level on line " +
           std::to_string(FirstLevelLine(tokens[0])));
    }
  }

  // The line of this section's kind that first gave `pattern` (letters in any case) a level: a
  // pattern given twice is refused with its first line, which is looked for only then.
  int FirstLevelLine(std::string_view pattern) const {
    const std::string wanted = UpperCopy(pattern);
    std::vector<std::string_view> tokens;
    Section section = Section::kNone;
    int number = 0;
    // Goes through the lines again from the top, cutting them as Parse does and following the
    // headings. The earlier line is met before the current one, so its number is returned.
    for (std::size_t pos = 0; pos < text_.size() && number < line_;) {
      std::size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos, end - pos);
      pos = end + 1;
      ++number;
      line = line.substr(0, line.find('#'));
      Tokens(line, tokens);
      if (tokens.empty()) continue;
      if (tokens[0] == "[diagnoses]") section = Section::kDiagnoses;
      if (tokens[0] == "[procedures]") section = Section::kProcedures;
      // The section must agree too, or a procedure could be reported with the line of an equal
      // diagnosis code.
      if (section == section_ && UpperCopy(tokens[0]) == wanted) return number;
    }
    return line_;
  }

  void ParseRule(const std::vector<std::string_view>& tokens) {
    if (tokens[0] == "default") {
      if (tokens.size() != 2) Fail("expected 'default' and one DRG, e.g. 'default 960'");
      if (dict_.has_default)
        Fail("second 'default' line (the first is on line " + std::to_string(default_line_) + ")");
      if (!ParseDrg(tokens[1], dict_.default_drg))
        Fail("DRG " + Quote(tokens[1]) + " is not 1 to 3 digits");
      dict_.has_default = true;
      default_line_ = line_;
      return;
    }
    // The rule is built up locally and joins the dictionary only when its whole line has been
    // accepted.
    DrgRule rule;
    rule.line = line_;
    // A line with a DRG alone is a rule without conditions. It holds for every case, so ChooseDrg
    // never gets past it to later rules.
    rule.conditions.reserve(tokens.size() - 1);
    if (!ParseDrg(tokens[0], rule.drg))
      Fail("DRG " + Quote(tokens[0]) + " is not 1 to 3 digits (a rule is: DRG key=value ...)");
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      std::string_view token = tokens[i];
      std::size_t eq = token.find('=');
      if (eq == std::string_view::npos)
        Fail("condition " + Quote(token) + " is not key=value");
      std::string_view key = token.substr(0, eq);
      std::string_view value = token.substr(eq + 1);
      // The key is checked first, so an unknown key is reported even when its value is empty or
      // bad.
      RuleCondition condition{ConditionKind(key), nullptr, {}, {}};
      for (const RuleCondition& earlier : rule.conditions)
        if (earlier.kind == condition.kind) Fail("condition " + Quote(key) + " twice in one rule");
      if (value.empty()) Fail("empty value for " + Quote(key));
      // Only the member that belongs to the kind is filled, and Holds reads that same member. For
      // a condition on sex or a number, `codes` stays null.
      switch (condition.kind) {
        case RuleCondition::Kind::kPrincipalDiagnosis:
        case RuleCondition::Kind::kSecondaryDiagnosis:
        case RuleCondition::Kind::kProcedure:
          condition.codes = ParseCodeList(key, value);
          break;
        case RuleCondition::Kind::kSex:
          condition.sexes = ParseSexList(value);
          break;
        default:
          condition.range = ParseRange(key, value);
          break;
      }
      rule.conditions.push_back(std::move(condition));
    }
    // All conditions must hold and none has side effects, so the cheap tests go first: a rule
    // is mostly refused by its age, sex or level before its code lists are looked at. A rule has
    // a few conditions: sorted in place, the equal ones kept in their order.
    for (std::size_t i = 1; i < rule.conditions.size(); ++i) {
      // An insertion sort; the strict comparison keeps equal costs in order. "pdx=E11* proc=5*
      // age=18-" has the costs 1, 2, 0: age is swapped past proc and then past pdx, which gives
      // age, pdx, proc.
      for (std::size_t j = i; j > 0 && ConditionCost(rule.conditions[j]) <
                                           ConditionCost(rule.conditions[j - 1]);
           --j) {
        std::swap(rule.conditions[j], rule.conditions[j - 1]);
      }
    }
    // Rules keep the order of the file, which decides between rules that hold for the same case.
    dict_.rules.push_back(std::move(rule));
  }

  RuleCondition::Kind ConditionKind(std::string_view key) const {
    using K = RuleCondition::Kind;
    if (key == "pdx") return K::kPrincipalDiagnosis;
    if (key == "sdx") return K::kSecondaryDiagnosis;
    if (key == "proc") return K::kProcedure;
    if (key == "sex") return K::kSex;
    if (key == "age") return K::kAge;
    if (key == "weight") return K::kWeight;
    if (key == "maxdxlevel") return K::kMaxDiagnosisLevel;
    if (key == "maxproclevel") return K::kMaxProcedureLevel;
    if (key == "proccount") return K::kProcedureCount;
    // Fail does not return, so no value is needed here.
    Fail("unknown condition " + Quote(key) + " (known: " + std::string(kKnownConditions) + ")");
  }

  std::vector<std::string_view> ListEntries(std::string_view key, std::string_view value) const {
    std::vector<std::string_view> entries;
    std::size_t pos = 0;
    for (;;) {
      std::size_t comma = value.find(',', pos);
      // A count of npos takes the rest of the value. "A," leaves an empty last entry and is
      // refused below, as are ",A" and "A,,B".
      std::string_view entry = value.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
      if (entry.empty()) Fail("empty entry in the list of " + Quote(key));
      entries.push_back(entry);
      if (comma == std::string_view::npos) return entries;
      pos = comma + 1;
    }
  }

  // The rules of one chapter repeat the same lists (the chapter's diagnoses on every rule): a
  // list written as before is the table made before, parsed and checked once.
  std::shared_ptr<const CodeTable> ParseCodeList(std::string_view key, std::string_view value) {
    // The cache goes by the text of the list alone, so "pdx=E11*" and "sdx=E11*" share one table;
    // `key` serves only the messages. The reference stays valid until it is filled below, because
    // nothing else is put into the map meanwhile.
    std::shared_ptr<const CodeTable>& known = code_lists_[value];
    if (known != nullptr) return known;
    const std::vector<std::string_view> entries = ListEntries(key, value);
    std::size_t prefixes = 0;
    // back() needs a non-empty entry, which ListEntries has made sure of. The two counts let
    // Reserve size both hash tables once.
    for (std::string_view entry : entries) prefixes += entry.back() == '*';
    auto table = std::make_shared<CodeTable>();
    table->Reserve(entries.size() - prefixes, prefixes);
    for (std::string_view entry : entries) {
      std::string_view code;
      bool prefix = false;
      ParsePattern(entry, code, prefix);
      // The value 1 is not read: conditions ask through Matches, which reports only whether an
      // entry was found.
      table->Add(code, prefix, 1);  // a pattern listed twice changes nothing
    }
    known = table;
    return known;
  }

  std::string ParseSexList(std::string_view value) const {
    std::string sexes;
    for (std::string_view entry : ListEntries("sex", value)) {
      // The sex of a case is a single byte of the record, so a longer entry could never equal it.
      if (entry.size() != 1)
        Fail("sex " + Quote(entry) + " is not one character (MEDSTAT: 1 male, 2 female)");
      sexes.push_back(entry[0]);
    }
    return sexes;
  }

  ValueRange ParseRange(std::string_view key, std::string_view value) const {
    auto bad = [&] {
      Fail("range " + Quote(value) + " of " + Quote(key) +
           " is not N, N-M, N- or -M with whole numbers 0 to 999999");
    };
    // An open side keeps its limit from here: "18-" is 18 to 999999, "-17" is 0 to 17. A single
    // "5" becomes 5 to 5. "1-2-3" is split at the first dash and refused, because "2-3" is not a
    // number.
    ValueRange range{0, kMaxRangeValue};
    std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) {
      if (!ParseNumber(value, range.low)) bad();
      range.high = range.low;
      return range;
    }
    std::string_view low = value.substr(0, dash);
    std::string_view high = value.substr(dash + 1);
    if (low.empty() && high.empty()) bad();
    if (!low.empty() && !ParseNumber(low, range.low)) bad();
    if (!high.empty() && !ParseNumber(high, range.high)) bad();
    // A range such as "20-10" would hold for no case, so it is refused instead of leaving a rule
    // that cannot apply.
    if (range.low > range.high) Fail("range " + Quote(value) + " of " + Quote(key) + " is empty");
    return range;
  }

  DictionaryKind kind_;
  const std::string& name_;
  GrouperDictionary& dict_;
  Section section_ = Section::kNone;
  int line_ = 0;
  // Set together with has_default and read only for the message about a second default.
  int default_line_ = 0;
  // The whole text, kept so that FirstLevelLine can search it again.
  std::string_view text_;
  std::vector<std::string_view> tokens_;
  // The keys are views into text_; the tables are shared with the rules and live on after the
  // parser is gone.
  std::unordered_map<std::string_view, std::shared_ptr<const CodeTable>> code_lists_;
};

std::string ReadDictionaryFile(const std::string& path, std::string_view role) {
  std::error_code ec;
  // On POSIX systems fopen can open a folder and only the read then fails, so folders are caught
  // first. A missing path gives false here and is reported by the fopen below.
  if (std::filesystem::is_directory(path, ec))
    throw DictionaryError(path + ": is a folder, not the " + std::string(role));
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    throw DictionaryError(path + ": cannot open the " + std::string(role) + " (" +
                          std::strerror(errno) + ")");
  }
  std::string text;
  char buf[16384];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  const bool failed = std::ferror(in) != 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  std::fclose(in);
  if (failed) {
    throw DictionaryError(path + ": cannot read the " + std::string(role) + " (" +
                          SystemReason(error) + ")");
  }
  return text;
}

}  // namespace

void ParseInputDictionary(std::string_view text, const std::string& name, GrouperDictionary& dict) {
  Parser(DictionaryKind::kInput, name, dict).Parse(text);
}

void ParseOutputDictionary(std::string_view text, const std::string& name, GrouperDictionary& dict) {
  Parser(DictionaryKind::kOutput, name, dict).Parse(text);
}

// `b` must lie between 0 and 256. All rules must be in place before the first call, since a
// finished list is not made again when rules are added.
const std::vector<std::uint32_t>& GrouperDictionary::RulesForPrincipalByte(std::size_t b) const {
  constexpr std::size_t kNoDiagnosis = 256;
  // All 257 lists are created at once, so filling another one later does not move a list that a
  // caller still refers to.
  if (rules_by_pdx_byte_.empty()) rules_by_pdx_byte_.resize(kNoDiagnosis + 1);
  std::vector<std::uint32_t>& list = rules_by_pdx_byte_[b];
  // A finished list may be empty, so the bit tells whether it was made, not its size.
  if (rules_by_pdx_byte_made_.test(b)) return list;
  for (std::uint32_t r = 0; r < rules.size(); ++r) {
    bool possible = true;
    // This is only a coarse filter. A rule with "pdx=E11*" is in the list for 'E' (byte 69) and is
    // still tested in full, so a case with E660 fails it there. A rule without a pdx condition is
    // in every list.
    for (const RuleCondition& condition : rules[r].conditions) {
      // Without a principal diagnosis a pdx condition never holds.
      if (condition.kind == RuleCondition::Kind::kPrincipalDiagnosis &&
          (b == kNoDiagnosis ||
           !condition.codes->MayMatchFirstByte(static_cast<unsigned char>(b)))) {
        possible = false;
      }
    }
    if (possible) list.push_back(r);
  }
  rules_by_pdx_byte_made_.set(b);
  return list;
}

GrouperDictionary LoadDictionaries(const std::string& input_dictionary,
                                   const std::string& output_dictionary) {
  GrouperDictionary dict;
  // The two parses fill separate members of `dict`. With faults in both files, the one in the
  // input dictionary is reported, as the output dictionary is not read by then.
  ParseInputDictionary(ReadDictionaryFile(input_dictionary, "input dictionary (-it)"),
                       input_dictionary, dict);
  ParseOutputDictionary(ReadDictionaryFile(output_dictionary, "output dictionary (-ut)"),
                        output_dictionary, dict);
  return dict;
}

}  // namespace korval
