// The rule file: read as the office writes it, and every malformed file stopped with its line
// and reason.
#include "check/rule_file.h"

#include <gtest/gtest.h>

#include "check/semicolon_csv.h"
#include "tests/check/check_test_support.h"

namespace korval {
namespace {

using test::kRuleFileHeader;

TEST(RuleFile, ReadsTheOfficesDialect) {
  // A byte-order mark, CR LF, a where clause over three lines (bare LF inside quotes), a doubled
  // quote, a ';' in a quoted message, umlauts and a non-breaking space.
  const std::string file =
      std::string("\xEF\xBB\xBF") + kRuleFileHeader +
      "\r\nKV_RULE0001;1;Erste;ADMINISTRATIVES;adm;error;;\"adm.UV_ALTER > 120\n"
      "OR adm.UV_ALTER < 0\";ALTER = [adm.UV_ALTER];;\"ÂGE = [adm.UV_ALTER]; "
      "\"\"voir\"\"\";;;Alter\xC2\xA0unmöglich;;;;\r\n"
      "KV_RULE0002;2;;DIAGNOSE;dia;warning;JOIN [ADMINISTRATIVES adm] on "
      "adm.UV_FALL_ID = dia.UV_FALL_ID;dia.UV_DIAGNOSE_KODE IS NULL;;;;;;;;;;\r\n";
  const std::vector<Rule> rules = ParseRuleFile(file, "r.csv");
  // Stops the test here if the count is wrong, because the lines below index both rules.
  ASSERT_EQ(rules.size(), 2u);
  const Rule& a = rules[0];
  EXPECT_EQ(a.name, "KV_RULE0001");
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(a.table, "ADMINISTRATIVES");
  EXPECT_EQ(a.alias, "adm");
  EXPECT_EQ(a.severity, RuleSeverity::kError);
  EXPECT_EQ(a.where_clause, "adm.UV_ALTER > 120\nOR adm.UV_ALTER < 0");
  // The outer quotes are gone and each doubled quote has become one. The three quotes at the end
  // of the field are a doubled one and the closing one.
  EXPECT_EQ(a.MessageIn(RuleLanguage::kFrench), "ÂGE = [adm.UV_ALTER]; \"voir\"");
  // No Italian message: the German one.
  EXPECT_EQ(a.MessageIn(RuleLanguage::kItalian), "ALTER = [adm.UV_ALTER]");
  // The row gives a single short text, so the English one must fall back to it. The two bytes of
  // the non-breaking space are kept and not turned into a plain blank.
  EXPECT_EQ(a.ShortTextIn(RuleLanguage::kEnglish), "Alter\xC2\xA0unmöglich");
  EXPECT_EQ(a.line, 2);
  EXPECT_EQ(rules[1].line, 4);
  EXPECT_EQ(rules[1].severity, RuleSeverity::kWarning);
  EXPECT_EQ(rules[1].join_clause, "JOIN [ADMINISTRATIVES adm] on adm.UV_FALL_ID = dia.UV_FALL_ID");
  // LF alone and no line end at the end read alike.
  EXPECT_EQ(
      ParseRuleFile(std::string(kRuleFileHeader) + "\nKV_RULE0003;3;;DIAGNOSE;d;error;;x;;;;;;;;;;",
                    "r.csv")
          .size(),
      1u);
  // A header without rules is a valid file with no rules, unlike the wholly empty file, which is
  // refused below.
  EXPECT_TRUE(ParseRuleFile(std::string(kRuleFileHeader) + "\r\n", "r.csv").empty());
}

TEST(RuleFile, StopsAMalformedFileWithLineAndReason) {
  const std::string header(kRuleFileHeader);
  // One valid rule without its line end. Placed before a bad rule it moves the expected line from
  // 2 to 3, and given twice it makes the duplicate name.
  const std::string good = "KV_RULE0001;1;;ADMINISTRATIVES;adm;error;;adm.UV_ALTER > 1;;;;;;;;;;";
  // Cuts the last ';' and the column name after it, which leaves 17 of the 18 columns.
  std::string short_header = header.substr(0, header.rfind(';'));
  struct Row {
    std::string file;
    std::int64_t line;
    const char* reason;  // a part of the reason
  } rows[] = {
      {"", 1, "empty"},
      {"nom;number" + header.substr(header.find(';', 5)) + "\r\n" + good, 1, "column 1 is 'nom'"},
      {short_header + "\r\n" + good, 1,
       "17 columns where a rule file has 18 (missing: 'short_text_rm')"},
      {header + ";extra\r\n" + good, 1, "19 columns"},
      {header + "\r\n" + good + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;error;;x;;;;;;;;;\r\n", 3,
       "17 fields where a rule has 18"},
      {header + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;fatal;;x;;;;;;;;;;\r\n", 2,
       "the severity 'fatal' is neither 'error' nor 'warning'"},
      {header + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;Error;;x;;;;;;;;;;\r\n", 2,
       "severity 'Error'"},
      {header + "\r\n" + good +
           "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;error;;x;M\xFC"
           "ller;;;;;;;;;\r\n",
       3, "not UTF-8 text (byte 0xFC)"},
      {header + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;error;;\"x;;;;;;;;;;\r\n", 2,
       "a quoted field is not closed"},
      {header + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;adm;error;;\"x\"y;;;;;;;;;;\r\n", 2,
       "text after the closing quote"},
      {header + "\r\nkv_rule;2;;ADMINISTRATIVES;adm;error;;x;;;;;;;;;;\r\n", 2,
       "the rule name 'kv_rule' is not of capitals"},
      {header + "\r\nKV_RULE0002;2a;;ADMINISTRATIVES;adm;error;;x;;;;;;;;;;\r\n", 2,
       "the number '2a' is not a whole number"},
      {header + "\r\nKV_RULE0002;2;;;adm;error;;x;;;;;;;;;;\r\n", 2,
       "the table '' is no table name"},
      {header + "\r\nKV_RULE0002;2;;ADMINISTRATIVES;a d;error;;x;;;;;;;;;;\r\n", 2,
       "the alias 'a d'"},
      {header + "\r\n" + good + "\r\n" + good + "\r\n", 3, "KV_RULE0001 came before, on line 2"},
  };
  for (const Row& r : rows) {
    try {
      ParseRuleFile(r.file, "rules.csv");
      // Reached only if nothing was thrown: a malformed file that is read without complaint fails
      // the test.
      ADD_FAILURE() << "read: " << r.file;
    } catch (const CsvFileError& e) {
      EXPECT_EQ(e.file(), "rules.csv");
      EXPECT_EQ(e.line(), r.line) << e.what();
      EXPECT_NE(e.reason().find(r.reason), std::string::npos)
          << e.what() << "\n  wanted: " << r.reason;
      // With position 0, rfind looks only at the start of the text, so 0 means that the message
      // begins with file and line.
      EXPECT_EQ(std::string(e.what()).rfind("rules.csv, line " + std::to_string(r.line) + ": ", 0),
                0u)
          << e.what();
    }
  }
}

TEST(SemicolonCsv, FindsTheFirstByteThatIsNoUtf8) {
  // The index is that of the first byte of the bad sequence, not of the byte that breaks it: in
  // "a\xC3(" it is 1, where the unfinished character begins, not 2. Valid text gives npos.
  struct Row {
    std::string text;
    std::size_t bad;
  } rows[] = {
      {"abc", std::string::npos},
      {"Zürich", std::string::npos},
      {"\xC3", 0},
      {"a\xC3(", 1},
      {"\xC0\xAF", 0},
      {"\xE0\x80\xAF", 0},      // overlong forms
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80 ok", std::string::npos},
      {"ok\xFF", 2},
  };
  for (const Row& r : rows) EXPECT_EQ(FirstNonUtf8(r.text), r.bad) << r.text;
}

}  // namespace
}  // namespace korval
