// The frame of the SPG procedure and its predicates: the rule-set choice, the pair ranges, the
// best-weight tie rules, the trace operations and their cut, and conversion failures.
#include "engine/spg_procedure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/grouper_output.h"
#include "engine/spg_predicates.h"
#include "engine/spg_rules.h"
#include "tests/spg/spg_cases.h"

namespace korval::spgtest {
namespace {

TEST(SpgProcedure, RuleSetChoiceComparesVersionsAsText) {
  struct Row {
    const char *cv, *gv;
    SpgRuleSet set;
  } rows[] = {
      {"3_1", "1.7", SpgRuleSet::kLegacyA},  {"3_1", "1.10", SpgRuleSet::kLegacyA},
      {"3.1", "1.8", SpgRuleSet::kLegacyA},  {"4.1", "1.8", SpgRuleSet::kLegacyA},
      {"10.0", "1.8", SpgRuleSet::kLegacyA}, {"", "1.8", SpgRuleSet::kLegacyA},
      {"5.1", "1.8", SpgRuleSet::kSet51},    {"5.1", "1.9", SpgRuleSet::kSet51},
      {"5.1", "1.10", SpgRuleSet::kSet51},   {"5.1", "1.11", SpgRuleSet::kSet51},
      {"5.1", "1.7", SpgRuleSet::kLegacyB},  {"5.1", "1.2b", SpgRuleSet::kLegacyC},
      {"5.1", "1.12", SpgRuleSet::kLegacyC}, {"5.1", "", SpgRuleSet::kLegacyC},
      {"5.1", "1.8 ", SpgRuleSet::kLegacyC}, {"6.0", "1.7", SpgRuleSet::kSet60},
      {"6.0", "", SpgRuleSet::kSet60},       {"5.10", "1.8", SpgRuleSet::kNone},
      {"6.1", "1.11", SpgRuleSet::kNone},    {"5.2", "1.8", SpgRuleSet::kNone},
      {"6.0 ", "1.8", SpgRuleSet::kNone},
  };
  // The message names both versions, since a bare enum value would not tell which row failed.
  for (const Row& row : rows) {
    EXPECT_EQ(ChooseSpgRuleSet(row.cv, GrouperVersionValue(row.gv)), row.set)
        << row.cv << " / " << row.gv;
  }
}

// Even without a rule set the preparation runs: the start trace, severity "1", FSH "0" and one '0'
// flag for the single procedure must be there.
TEST(SpgProcedure, NoRuleSetKeepsTheGrouperDrg) {
  // 804 without heart assist would exit 906 in every rule set.
  const Case c{.note = "804 without a rule set",
               .drg = "804",
               .procedures = {"1111"},
               .final_drg = "804",
               .trace = "3M:804^",
               .diag_used = "",
               .proc_used = "0",
               .severity = "1",
               .fsh = "0"};
  // One version above "6.0" and one between "5.1" and "6.0" as text, both with the default grouper
  // version "1.11".
  for (const char* cv : {"6.1", "5.10"}) ExpectCase(c, cv);
}

// A record computed a second time must not carry results over from the first.
TEST(SpgProcedure, PreparationOverwritesEarlierResults) {
  TKorvalener& run = FixtureRun();
  Case c{.drg = "123"};
  // Version 6.1 has no rule set, so what the checks find afterwards was written by the preparation
  // and not by a rule.
  PrepareCase(run, c, "6.1", "1.11");
  // The old values have to be set after PrepareCase, which resets the record and would wipe them.
  run.Case.CaseRecord.SpgTrace = "old";
  run.Case.CaseRecord.Severity = "3";
  run.Case.CaseRecord.FshFlag = "1";
  run.Case.CaseRecord.FinalDrg = "999";
  ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
  EXPECT_EQ(run.Case.CaseRecord.SpgTrace.view(), "3M:123^");
  EXPECT_EQ(run.Case.CaseRecord.FinalDrg.view(), "123");
  EXPECT_EQ(run.Case.CaseRecord.Severity.view(), "1");
  EXPECT_EQ(run.Case.CaseRecord.FshFlag.view(), "0");
}

// SpgCase on a prepared fixture case, for the predicates themselves.
class SpgPredicates : public ::testing::Test {
 protected:
  // Brings a case to the point where the rules would start: the record is filled, PrepareSpg
  // writes the start values, and SpgCase is built on the result. The returned reference is valid
  // only until the next call, which replaces the object.
  SpgCase& Prepare(const Case& c) {
    TKorvalener& run = FixtureRun();
    PrepareCase(run, c, "6.0", "1.11");
    PrepareSpg(run.Settings, test::LoadedRecord(run), run.Case);
    spg_ = std::make_unique<SpgCase>(run.Settings, run.Case);
    return *spg_;
  }
  // Owns the object behind the reference that Prepare returns, so it lives as long as the test
  // body.
  std::unique_ptr<SpgCase> spg_;
};

// The search and the marking have different ranges. A pair is found only if its earlier entry is
// at index 28 or below, while the later one may be as far as 99: {28, 99} counts and {29, 30} does
// not.
TEST_F(SpgPredicates, PairRanges) {
  struct Row {
    int first, second;
    bool has;
  } rows[] = {{0, 1, true}, {28, 99, true}, {29, 30, false}, {40, 98, false}, {98, 99, false}};
  for (const Row& row : rows) {
    Case c{.drg = "120"};
    // A hundred filler procedures, 5000 to 5099, so that every index in the rows exists and the
    // search has to pass over other codes.
    c.procedures.assign(100, "");
    for (int i = 0; i < 100; ++i)
      c.procedures[static_cast<std::size_t>(i)] = std::to_string(5000 + i);
    // The larger code comes first, so a hit also shows that the two codes may stand in either
    // order.
    c.procedures[static_cast<std::size_t>(row.first)] = "8152";
    c.procedures[static_cast<std::size_t>(row.second)] = "8151";
    SpgCase& s = Prepare(c);
    SCOPED_TRACE("pair at entries " + std::to_string(row.first) + " and " +
                 std::to_string(row.second));
    EXPECT_EQ(s.HasProcPairInList("Tcsp"), row.has);
    // Marking is not bound to the search range: both entries are marked even in the rows where the
    // search finds no pair, and no filler is.
    s.MarkProcPairList("Tcsp");
    std::string expected(100, '0');
    expected[static_cast<std::size_t>(row.first)] = '1';
    expected[static_cast<std::size_t>(row.second)] = '1';
    EXPECT_EQ(s.rec.ProcUsed.view(), expected);
    // KEY instead of KEY2 does not count for a pair list.
    s.rec.Procedures[static_cast<std::size_t>(row.first)] = "3783";
    // The entries hold two other codes now, so even the rows that matched before must fail.
    s.rec.Procedures[static_cast<std::size_t>(row.second)] = "3784";
    EXPECT_FALSE(s.HasProcPairInList("Tcsp"));
  }
}

// The lists a thread has asked for are kept with the cost-weight version they were asked under:
// cases of two versions on one thread each see their own version's lists.
TEST(SpgProcedure, ListsKeptPerCostWeightVersion) {
  // Each list exists under one version only, so an answer from the wrong version's lists shows at
  // once.
  const std::string dom = test::TsvRow("cw6.0_Lonly60_700", {{1, "KEY"}}) +
                          test::TsvRow("cw5.1_Lonly51_701", {{1, "KEY"}});
  test::IndexedRun fixture(test::TsvRow("6.0#120", {{1, "M"}}), dom);
  TKorvalener& run = fixture.run();
  // Alternating twice makes the second round ask for lists that are already kept, with the other
  // version used in between.
  for (const char* cv : {"6.0", "5.1", "6.0", "5.1"}) {
    SCOPED_TRACE(cv);
    // The view compares the characters; comparing `cv` with a literal directly would compare
    // pointers.
    const bool is60 = std::string_view(cv) == "6.0";
    // Both codes are in the record under both versions, so only the lists can change the answers.
    PrepareCase(run, Case{.drg = "120", .procedures = {"700", "701"}}, cv, "1.11");
    SpgCase s(run.Settings, run.Case);
    EXPECT_EQ(s.InList("Lonly60", "700"), is60);
    EXPECT_EQ(s.InList("Lonly51", "701"), !is60);
    EXPECT_EQ(s.HasProcInList("Lonly60"), is60);
    EXPECT_EQ(s.HasProcInList("Lonly51"), !is60);
  }
}

TEST(SpgProcedure, PairBeyondEntry28IsNotFoundBy558) {
  Case c{.note = "558 with its pair at entries 29 and 30", .drg = "558"};
  // 31 entries, so the pair takes the last two, indexes 29 and 30, just past the last index at
  // which a pair may begin.
  c.procedures.assign(31, "1111");
  c.procedures[29] = "8151";
  c.procedures[30] = "8152";
  c.final_drg = "558";
  c.trace = "3M:558^" + Sev('1') + "FINAL-END:558^Exit";
  // A pair that is not found must not be marked either.
  c.proc_used = std::string(31, '0');
  ExpectCase(c, "6.0");
}

TEST_F(SpgPredicates, OrderPairAndTies) {
  std::string_view a = "8151", b = "0051";
  OrderPair(a, b);
  EXPECT_EQ(a, "0051");
  EXPECT_EQ(b, "8151");
  // A second call on an ordered pair changes nothing.
  OrderPair(a, b);
  EXPECT_EQ(a, "0051");

  // Where candidates tie, the earliest entries win: 0052, 8151, 0051 gives 616 from entries 0 and
  // 1, and with 0051 in front it is 612. No candidate is an empty code with index -1. In the last
  // row empty entries are skipped but still counted, so the indexes 3, 4 and 1 are positions in
  // the record.
  struct Row {
    std::vector<std::string> procedures;
    std::string pair, single;
    int first, second, single_index;
  } rows[] = {
      {{"0052", "8151", "0051"}, "616", "", 0, 1, -1},
      {{"0051", "8151", "0052"}, "612", "", 0, 1, -1},
      {{"7322", "7321"}, "", "627", -1, -1, 0},
      {{"7321", "7322"}, "", "622", -1, -1, 0},
      {{"", "7321", "", "8151", "0051"}, "612", "622", 3, 4, 1},
  };
  for (const Row& row : rows) {
    SpgCase& s = Prepare(Case{.drg = "120", .procedures = row.procedures});
    SCOPED_TRACE(row.pair + "/" + row.single);
    const SpgCase::Candidate pair = s.BestTcbproc();
    EXPECT_EQ(pair.code, row.pair);
    EXPECT_EQ(pair.entry, row.first);
    EXPECT_EQ(pair.second_entry, row.second);
    const SpgCase::Candidate single = s.BestTsingproc();
    EXPECT_EQ(single.code, row.single);
    EXPECT_EQ(single.entry, row.single_index);
  }
}

TEST_F(SpgPredicates, TraceOperationsAndMarks) {
  SpgCase& s = Prepare(Case{.drg = "545", .diagnoses = std::vector<std::string>(20, "A000")});
  // Removes the start trace that PrepareSpg wrote, so the comparison below sees only what
  // CloseTrace adds.
  s.rec.SpgTrace.clear();
  s.rec.FinalDrg = "545";
  s.CloseTrace("907", "spg");
  EXPECT_EQ(s.rec.SpgTrace.view(), "spg:907^Exit");
  EXPECT_EQ(s.rec.FinalDrg.view(), "545");  // CloseTrace alone leaves FinalDrg

  s.rec.SpgTrace.clear();
  // Reassign adds label, code and "^" but no "Exit", and the code of the last call becomes the
  // working code.
  s.Reassign("545", "3M");
  s.Reassign("905", "spg");
  EXPECT_EQ(s.rec.SpgTrace.view(), "3M:545^spg:905^");
  EXPECT_EQ(s.WorkingCode(), "905");

  // Marking beyond the used-flag text changes nothing.
  s.MarkDiagEntry(40);
  EXPECT_EQ(s.rec.DiagUsed.view(), std::string(20, '0'));
  // Index 19 is the last of the 20 flags, the upper edge that must still be marked.
  s.MarkDiagEntry(19);
  EXPECT_EQ(s.rec.DiagUsed.view(), std::string(19, '0') + "1");
}

// The trace is cut at 128 characters and the final DRG at 10. "3M:201^Tccm:" takes 12, so 116 of
// the 130 X fit and nothing of the finish follows.
TEST(SpgProcedure, TraceAndFinalDrgAreCut) {
  const std::string code(130, 'X');
  Case c{.note = "a Tccm group of 130 characters",
         .drg = "201",
         .procedures = {"3996"},
         .final_drg = std::string(10, 'X'),
         .trace = ("3M:201^Tccm:" + code).substr(0, 128)};
  ExpectCase(c, "6.0");
}

// A value that cannot be converted ends the procedure with a ConvertError that carries the value
// and names its source. The `trace` column shows how far the case had come: the Tapmop row fails
// after the severity was written, the others before.
TEST(SpgProcedure, ConversionFailuresEscapeWithValueAndKey) {
  struct Row {
    Case c;
    std::string value, subject_part, trace;
  } rows[] = {
      {Case{.note = "weight with a decimal comma", .drg = "476", .procedures = {"7399"}}, "1,5",
       "5.1#699", "3M:476^"},
      {Case{.note = "empty Tapmop limit", .drg = "381", .procedures = {"1111"}, .proc_levels = "1"},
       "", "cw6.0_Tapmop_381", "3M:381^" + Sev('1')},
      {Case{.note = "Age not a number for 295",
            .drg = "295",
            .setup = [](TSPGRec& r) { r.Age = "1x"; }},
       "1x", "Age", "3M:295^"},
      {Case{.note = "Age not a number for a pair search",
            .drg = "476",
            .procedures = {"8151", "0051"},
            .setup = [](TSPGRec& r) { r.Age = " "; }},
       " ", "Age", "3M:476^"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.c.note);
    TKorvalener& run = FixtureRun();
    PrepareCase(run, row.c, "6.0", "1.11");
    // ExpectCase checks a finished case, so the call is made here, where the exception can be
    // caught.
    try {
      ComputeSpg(run.Settings, test::LoadedRecord(run), run.Case);
      ADD_FAILURE() << "no ConvertError";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.value(), row.value);
      EXPECT_NE(e.subject().find(row.subject_part), std::string::npos) << e.subject();
    }
    // The record keeps the trace up to the failure and still holds the grouper's DRG. The rows use
    // DRGs without leading zeros, so the two texts can be compared directly.
    EXPECT_EQ(run.Case.CaseRecord.SpgTrace.view(), row.trace);
    EXPECT_EQ(run.Case.CaseRecord.FinalDrg.view(), std::string(row.c.drg));
  }
}

}  // namespace
}  // namespace korval::spgtest
