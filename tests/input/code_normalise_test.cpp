// Code normalisation by grouper version: dots, dom.inx mappings, the 4-character procedure cut,
// the key-length limit, and the principal-diagnosis rule for Z codes.
#include "engine/code_normalise.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace korval::test {
namespace {

class NormaliseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    BuildIndex(*dir_ / "dom.inx", kFixtureDomTsv);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
};
TempDir* NormaliseTest::dir_ = nullptr;

enum class Kind { kDiagnosis, kProcedure };

struct NormaliseCase {
  const char* grouper;
  Kind kind;
  std::string code;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const NormaliseCase& c) {
  return os << "grouper " << c.grouper
            << (c.kind == Kind::kDiagnosis ? " diagnosis " : " procedure ") << "'" << c.code << "'";
}

TEST_F(NormaliseTest, CodesByGrouperVersion) {
  const std::string long_diagnosis_21 = "ABCDEFGHIJKLMNOPQRSTU";
  const NormaliseCase cases[] = {
      // Up to 1.8: dots go, nothing is mapped or cut.
      {"1.8", Kind::kDiagnosis, "I25.1", "I251"},
      {"1.8", Kind::kDiagnosis, "J96.0", "J960"},
      {"1.8", Kind::kProcedure, "88.72.10", "887210"},
      {"1.8", Kind::kProcedure, "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
      {"1.2b", Kind::kDiagnosis, "I25.1", "I251"},  // a minor that is no number counts as 8
      {"", Kind::kProcedure, "0051", "0051"},
      // 1.9 and 1.10: diagnoses mapped; procedures not mapped but cut to 4.
      {"1.9", Kind::kDiagnosis, "I25.1", "I259"},
      {"1.9", Kind::kDiagnosis, "J96.0", "J9600"},
      {"1.9", Kind::kDiagnosis, "Z38.0", "Z380"},  // key present, column 2 empty
      {"1.9", Kind::kDiagnosis, "B99", "B99"},     // key absent
      {"1.9", Kind::kDiagnosis, "", ""},
      {"1.9", Kind::kDiagnosis, "...", ""},
      {"1.9", Kind::kProcedure, "88.72.10", "8872"},
      {"1.9", Kind::kProcedure, "0051", "0051"},
      {"1.9", Kind::kProcedure, "123", "123"},
      {"1.10", Kind::kDiagnosis, "I251", "I259"},
      {"1.10", Kind::kProcedure, "88.72.10", "8872"},
      {"1.10", Kind::kProcedure, "00.51", "0051"},
      // 1.11: both mapped; the procedure result cut to 4.
      {"1.11", Kind::kDiagnosis, "I25.1", "I259"},
      {"1.11", Kind::kDiagnosis, "i25.1", "i251"},  // keys are case-sensitive
      {"1.11", Kind::kProcedure, "88.72.10", "9904"},
      {"1.11", Kind::kProcedure, "00.51", "3606"},
      {"1.11", Kind::kProcedure, "99.55", "12"},
      {"1.11", Kind::kProcedure, "123456", "1234"},
      {"1.11", Kind::kProcedure, "", ""},
      // Keys up to 31 bytes are looked up (20 diagnosis and 19 procedure characters after the
      // dots are gone); a longer code is never looked up and keeps its dotless form.
      {"1.11", Kind::kDiagnosis, "ABCDE.FGHIJ.KLMNO.PQRST", "LONG20"},
      {"1.11", Kind::kDiagnosis, long_diagnosis_21, long_diagnosis_21},
      {"1.11", Kind::kProcedure, "ABC.DEFGHIJKLMNOPQRS", "LONG"},
      {"1.11", Kind::kProcedure, "ABCDEFGHIJKLMNOPQRST", "ABCD"},
  };
  // One memo for every row, as a thread keeps it across cases of several grouper versions: the
  // same code under another version or of the other kind never takes a form kept for it.
  CodeMemo memo;
  for (const NormaliseCase& c : cases) {
    SCOPED_TRACE(c);
    auto run = MakeRun(*dir_, c.grouper);
    CodeMaps kept = CodeMapsOf(run->Settings, run->Case);
    kept.memo = &memo;
    for (int pass = 1; pass <= 2; ++pass) {
      FixedText<12> entry("stale");
      if (c.kind == Kind::kDiagnosis) {
        StoreNormalisedDiagnosis(kept, c.code, entry);
      } else {
        StoreNormalisedProcedure(kept, c.code, entry);
      }
      EXPECT_EQ(entry.view(), c.expected.substr(0, 12)) << "pass " << pass << " with the memo";
    }
    for (Kind other : {Kind::kDiagnosis, Kind::kProcedure}) {
      FixedText<12> fresh, remembered;
      CodeMaps plain = kept;
      plain.memo = nullptr;
      if (other == Kind::kDiagnosis) {
        StoreNormalisedDiagnosis(plain, c.code, fresh);
        StoreNormalisedDiagnosis(kept, c.code, remembered);
      } else {
        StoreNormalisedProcedure(plain, c.code, fresh);
        StoreNormalisedProcedure(kept, c.code, remembered);
      }
      EXPECT_EQ(remembered.view(), fresh.view()) << "the code as the other kind";
    }

    if (c.kind == Kind::kDiagnosis) {
      EXPECT_EQ(NormaliseDiagnosis(CodeMapsOf(run->Settings, run->Case), c.code), c.expected);
    }
    // The in-place form gives the same code, cut to the 12 characters of a code-list entry.
    FixedText<12> entry("stale");
    if (c.kind == Kind::kDiagnosis) {
      StoreNormalisedDiagnosis(CodeMapsOf(run->Settings, run->Case), c.code, entry);
    } else {
      StoreNormalisedProcedure(CodeMapsOf(run->Settings, run->Case), c.code, entry);
    }
    EXPECT_EQ(entry.view(), c.expected.substr(0, 12));
  }
}

// More distinct codes than the memo has places: a code pushed out by another is normalised
// again, never given the other's form.
TEST_F(NormaliseTest, MemoFullOfCodesGivesEachItsOwnForm) {
  auto run = MakeRun(*dir_, "1.8");
  CodeMaps maps = CodeMapsOf(run->Settings, run->Case);
  for (int pass = 1; pass <= 2; ++pass) {
    for (int i = 0; i < 20000; ++i) {
      const std::string digits = std::to_string(i), last = std::to_string(i % 7);
      const std::string code = std::string("C").append(digits).append(".").append(last);
      FixedText<12> entry;
      StoreNormalisedDiagnosis(maps, code, entry);
      const std::string dotless = std::string("C").append(digits).append(last);
      ASSERT_EQ(entry.view(), dotless) << "pass " << pass << " code " << code;
    }
  }
}

TEST_F(NormaliseTest, LongDottedCodeKeepsEveryCharacter) {
  auto run = MakeRun(*dir_, "1.8");
  std::string code(100, 'A');
  code[50] = '.';
  EXPECT_EQ(NormaliseDiagnosis(CodeMapsOf(run->Settings, run->Case), code), std::string(99, 'A'));
}

struct ZCase {
  const char* grouper;
  std::vector<std::pair<int, std::string>> before;  // entry, code; the others empty
  std::vector<std::string> after;                   // entries 0 to after.size() - 1
};

std::ostream& operator<<(std::ostream& os, const ZCase& c) {
  os << "grouper " << c.grouper << ":";
  for (const auto& [i, code] : c.before) os << " [" << i << "]=" << code;
  return os;
}

TEST(ZCodeRuleTest, Orderings) {
  TempDir dir;  // no index files: the rule makes no lookups
  const ZCase cases[] = {
      // A follow-up code replaces the principal diagnosis, which is dropped.
      {"1.11", {{0, "A"}, {1, "B"}, {2, "Z470"}}, {"Z470", "B", ""}},
      // Each session code in turn changes places with the principal diagnosis.
      {"1.11", {{0, "A"}, {1, "Z510"}, {2, "Z511"}}, {"Z511", "A", "Z510"}},
      // Both kinds: the session code ends as principal.
      {"1.11", {{0, "A"}, {1, "Z470"}, {2, "Z510"}}, {"Z510", "", "Z470"}},
      {"1.9", {{0, "A"}, {3, "Z512"}}, {"Z512", "", "", "A"}},
      {"1.11", {{0, "A"}, {50, "Z470"}}, {"Z470"}},
      // Entries beyond 50 are never looked at; the principal itself is not tested.
      {"1.11", {{0, "A"}, {51, "Z470"}}, {"A"}},
      {"1.11", {{0, "Z510"}, {1, "B"}}, {"Z510", "B"}},
      // Only the exact upper-case codes without dots or blanks count.
      {"1.11",
       {{0, "A"}, {1, "z470"}, {2, "Z47.0"}, {3, "Z510 "}},
       {"A", "z470", "Z47.0", "Z510 "}},
      // Grouper 1.8 and older: no rule.
      {"1.8", {{0, "A"}, {1, "Z470"}, {2, "Z511"}}, {"A", "Z470", "Z511"}},
      {"1.7", {{0, "A"}, {1, "Z510"}}, {"A", "Z510"}},
  };
  for (const ZCase& c : cases) {
    SCOPED_TRACE(c);
    auto run = MakeRun(dir, c.grouper);
    for (const auto& [i, code] : c.before) run->Case.CaseRecord.Diagnoses[i] = code;
    ApplyZCodeRule(CodeMapsOf(run->Settings, run->Case), run->Case.CaseRecord);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(run->Case.CaseRecord.Diagnoses[i].view(), c.after[i]) << "entry " << i;
    }
    if (c.before.back().first == 51) {
      EXPECT_EQ(run->Case.CaseRecord.Diagnoses[51].view(), "Z470");
    }
  }
}

}  // namespace
}  // namespace korval::test
