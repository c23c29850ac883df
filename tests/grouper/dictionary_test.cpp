// The dictionary parser: what it accepts and how it names what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "grouper/grouper_dictionary.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

// Small dictionary texts go through the parsers, and the checks cover what they store, the wording
// of their refusals and a file that cannot be opened. Input texts end up in code tables, which
// this helper probes by code; output texts end up in an ordered rule list with a default DRG
// beside it. A code without an entry gives 255 here, which cannot be mistaken for a stored level
// because a level is one digit, 0 to 9.
std::uint8_t Level(const CodeTable& table, const std::string& code) {
  std::uint8_t v = 0;
  return table.Find(CodeKey::From(code), v) ? v : 255;
}

TEST(GrouperDictionary, LevelTablesExactBeforeLongestPrefix) {
  GrouperDictionary d;
  // The text mixes CRLF and LF, tabs and spaces, and trailing comments, all of which must parse.
  // It opens [diagnoses] twice: J96* must join the earlier entries, not replace them.
  ParseInputDictionary(
      "# levels\r\n"
      "[diagnoses]\r\n"
      "E11*  2   # diabetes\r\n"
      "E110  3\r\n"
      "e1*\t1\n"
      "[procedures]\n"
      "*     1\n"
      "3606  4\n"
      "[diagnoses]\n"
      "J96*  4\n",
      "in.dic", d);
  // An exact entry wins, then the longest matching prefix: E110 gives 3, E119 falls to E11* (2),
  // and E10 to E1* (1). A star also matches nothing, so E11 itself gives 2. An entry without a
  // star covers no longer code: E110123456 skips E110 and takes 2 from E11*, and 36061 skips 3606
  // and takes 1 from "*". The empty code finds nothing, even where "*" is listed.
  struct Row {
    const CodeTable* table;
    std::string code;
    int level;  // 255: no entry
  } rows[] = {
      {&d.diagnosis_levels, "E110", 3},  {&d.diagnosis_levels, "E119", 2},
      {&d.diagnosis_levels, "E11", 2},   {&d.diagnosis_levels, "E10", 1},
      {&d.diagnosis_levels, "e110", 3},  {&d.diagnosis_levels, "E1", 1},
      {&d.diagnosis_levels, "E", 255},   {&d.diagnosis_levels, "J9600", 4},
      {&d.diagnosis_levels, "", 255},    {&d.diagnosis_levels, "E110123456", 2},
      {&d.procedure_levels, "3606", 4},  {&d.procedure_levels, "36061", 1},
      {&d.procedure_levels, "X", 1},     {&d.procedure_levels, "", 255},
  };
  for (const Row& r : rows) EXPECT_EQ(Level(*r.table, r.code), r.level) << r.code;
}

TEST(GrouperDictionary, RulesInOrderWithDefault) {
  GrouperDictionary d;
  ParseOutputDictionary(
      "[rules]\n"
      "89 pdx=J18*,J13 age=18- sex=1,2\n"
      "default 960\n"
      "7\n",
      "out.dic", d);
  ASSERT_TRUE(d.has_default);
  // The length is passed explicitly, so the comparison needs no terminator after the three
  // characters.
  EXPECT_EQ(std::string(d.default_drg.data(), 3), "960");
  // This has to be an ASSERT: the lines below index rules[0] and rules[1]. The default line stands
  // between the two rules in the text but is not counted among them.
  ASSERT_EQ(d.rules.size(), 2u);
  EXPECT_EQ(std::string(d.rules[0].drg.data(), 3), "089");
  EXPECT_EQ(d.rules[0].line, 2);
  ASSERT_EQ(d.rules[0].conditions.size(), 3u);
  // Conditions are picked out by kind, so the test does not depend on the order in which the
  // parser stores them.
  for (const RuleCondition& c : d.rules[0].conditions) {
    if (c.kind == RuleCondition::Kind::kAge) {
      EXPECT_EQ(c.range.low, 18);
      // An open upper end is stored as 999999, the largest number a range accepts, so "18-"
      // becomes 18 to 999999.
      EXPECT_EQ(c.range.high, 999999);
    } else if (c.kind == RuleCondition::Kind::kSex) {
      EXPECT_EQ(c.sexes, "12");
    } else {
      EXPECT_EQ(c.kind, RuleCondition::Kind::kPrincipalDiagnosis);
      EXPECT_TRUE(c.codes->Matches(CodeKey::From("J13")));
      // J13 was written without a star, so the longer J130 must not match, while J189 does through
      // J18*.
      EXPECT_FALSE(c.codes->Matches(CodeKey::From("J130")));
      EXPECT_TRUE(c.codes->Matches(CodeKey::From("J189")));
    }
  }
  EXPECT_EQ(std::string(d.rules[1].drg.data(), 3), "007");
  EXPECT_TRUE(d.rules[1].conditions.empty());
}

TEST(GrouperDictionary, ErrorsNameFileLineAndReason) {
  struct Row {
    bool output;  // which dictionary the text is
    std::string text;
    std::string message;  // the whole message
  } rows[] = {
      {false, "E11 2\n", "in.dic:1: line before the first section heading"},
      {false, "# c\n\n[diagnoses]\nE11* 2\nE11*  3\n", "in.dic:5: 'E11*' already has a level on line 4"},
      {false, "[diagnoses]\ne11 2\nE11 3\n", "in.dic:3: 'E11' already has a level on line 2"},
      {false, "[diagnoses]\nE11 12\n", "in.dic:2: level '12' of 'E11' is not one digit 0 to 9"},
      {false, "[diagnoses]\nE11\n", "in.dic:2: expected a code and its level, e.g. 'E11* 2'"},
      {false, "[diagnoses]\nE1234567890 1\n", "in.dic:2: code 'E1234567890' is longer than 10 characters"},
      {false, "[diagnoses]\nE*1 1\n",
       "in.dic:2: bad code 'E*1': '*' may only end a code; no ',', '=' or control characters"},
      {false, "[rules]\n", "in.dic:1: section [rules] belongs in the output dictionary (-ut), not in the input dictionary"},
      {false, "[procedures]\ndefault 960\n", "in.dic:2: the 'default' line belongs in the output dictionary (-ut)"},
      {false, "[diagnosis]\n", "in.dic:1: unknown section [diagnosis] (known: [diagnoses] [procedures] [rules])"},
      {false, "[diagnoses] x\n", "in.dic:1: bad section heading; write [diagnoses], [procedures] or [rules] alone on the line"},
      {true, "[diagnoses]\n", "out.dic:1: section [diagnoses] belongs in the input dictionary (-it), not in the output dictionary"},
      {true, "[rules]\n101 pdx=I21\n", "out.dic: no 'default' line in [rules]; add one, e.g. 'default 960'"},
      {true, "", "out.dic: no 'default' line in [rules]; add one, e.g. 'default 960'"},
      {true, "[rules]\ndefault 1\ndefault 2\n", "out.dic:3: second 'default' line (the first is on line 2)"},
      {true, "[rules]\ndefault 9601\n", "out.dic:2: DRG '9601' is not 1 to 3 digits"},
      {true, "[rules]\ndefault\n", "out.dic:2: expected 'default' and one DRG, e.g. 'default 960'"},
      {true, "[rules]\ndefault 1\nA12 pdx=I\n", "out.dic:3: DRG 'A12' is not 1 to 3 digits (a rule is: DRG key=value ...)"},
      {true, "[rules]\ndefault 1\n12 agee=3\n",
       "out.dic:3: unknown condition 'agee' (known: pdx sdx proc sex age weight maxdxlevel maxproclevel proccount)"},
      {true, "[rules]\ndefault 1\n12 age=3 age=4\n", "out.dic:3: condition 'age' twice in one rule"},
      {true, "[rules]\ndefault 1\n12 pdx\n", "out.dic:3: condition 'pdx' is not key=value"},
      {true, "[rules]\ndefault 1\n12 pdx=\n", "out.dic:3: empty value for 'pdx'"},
      {true, "[rules]\ndefault 1\n12 proc=1,,2\n", "out.dic:3: empty entry in the list of 'proc'"},
      {true, "[rules]\ndefault 1\n12 sex=M1\n", "out.dic:3: sex 'M1' is not one character (MEDSTAT: 1 male, 2 female)"},
      {true, "[rules]\ndefault 1\n12 age=5-3\n", "out.dic:3: range '5-3' of 'age' is empty"},
      {true, "[rules]\ndefault 1\n12 age=-\n",
       "out.dic:3: range '-' of 'age' is not N, N-M, N- or -M with whole numbers 0 to 999999"},
      {true, "[rules]\ndefault 1\n12 weight=1000000\n",
       "out.dic:3: range '1000000' of 'weight' is not N, N-M, N- or -M with whole numbers 0 to 999999"},
      {true, "[rules]\ndefault 1\n12 proccount=a-3\n",
       "out.dic:3: range 'a-3' of 'proccount' is not N, N-M, N- or -M with whole numbers 0 to 999999"},
  };
  for (const Row& r : rows) {
    // Each row gets a fresh dictionary, so entries left by a parse that stopped halfway cannot
    // affect the next row.
    GrouperDictionary d;
    try {
      if (r.output) {
        ParseOutputDictionary(r.text, "out.dic", d);
      } else {
        ParseInputDictionary(r.text, "in.dic", d);
      }
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const DictionaryError& e) {
      EXPECT_EQ(e.what(), r.message) << r.text;
    }
  }
}

TEST(GrouperDictionary, MissingFileIsNamed) {
  test::TempDir dir;
  // A lone heading is enough for the input dictionary, so the expected error is about the output
  // file.
  test::WriteFile(dir / "in.dic", "[diagnoses]\n");
  try {
    LoadDictionaries(dir / "in.dic", dir / "none.dic");
    ADD_FAILURE() << "loaded a missing dictionary";
  } catch (const DictionaryError& e) {
    EXPECT_EQ(std::string(e.what()),
              dir / "none.dic" + ": cannot open the output dictionary (-ut) (No such file or directory)");
  }
  EXPECT_THROW(LoadDictionaries(dir.path(), dir / "in.dic"), DictionaryError);
}

}  // namespace
}  // namespace korval
