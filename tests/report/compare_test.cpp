// The comparison of two result files against a pair of small files whose figures are worked out
// by hand (tests/report/report_fixture.cpp): every kind of change (final group, outlier class,
// weight within a group, category, SPG path), a case in one file only on each side, a repeated
// case id, and the files in different orders; the parts of the case-mix change add up to the
// whole. Then the outputs and the refusals of the program.
#include "report/compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "report/compare/compare_csv.h"
#include "report/compare/compare_match.h"
#include "report/korval_report.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

constexpr WeightSum kUnit = 1000;  // a thousandth in millionths

class HandMadePair : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir_ / "old.txt", test::HandMadeOldFile());
    test::WriteFile(dir_ / "new.txt", test::HandMadeNewFile());
  }
  test::TempDir dir_;
};

TEST_F(HandMadePair, FiguresAsWorkedOutByHand) {
  Comparison c = CompareResultFiles(dir_ / "old.txt", dir_ / "new.txt", nullptr, false);
  EXPECT_EQ(c.old_file.total.cases, 7);
  EXPECT_EQ(c.new_file.total.cases, 7);
  EXPECT_EQ(c.matched, 6);
  EXPECT_EQ(c.only_old, 1);
  EXPECT_EQ(c.only_new, 1);
  EXPECT_EQ(c.case_mix_old, 7650 * kUnit);
  EXPECT_EQ(c.case_mix_new, 9500 * kUnit);

  const CaseMixChange& ch = c.change;
  EXPECT_EQ(ch.group_change, 1250 * kUnit);
  EXPECT_EQ(ch.within_group, 400 * kUnit);
  EXPECT_EQ(ch.outlier_class, 300 * kUnit);
  EXPECT_EQ(ch.weight_only, 100 * kUnit);
  EXPECT_EQ(ch.only_old, 500 * kUnit);
  EXPECT_EQ(ch.only_new, 700 * kUnit);
  EXPECT_EQ(ch.Total(), c.case_mix_new - c.case_mix_old);
  EXPECT_EQ(ch.outlier_class_cases, 1);
  EXPECT_EQ(ch.weight_only_cases, 1);

  EXPECT_EQ(c.final_group_changed, 2);
  EXPECT_EQ(c.outlier_class_changed, 1);
  EXPECT_EQ(c.weight_changed, 4);  // A, B, C and the second R
  EXPECT_EQ(c.mdc_changed, 1);
  EXPECT_EQ(c.trace_compared, 6);
  EXPECT_EQ(c.trace_changed, 3);  // A and R by their groups, C by its severity step
  EXPECT_EQ(c.trace_changed_same_group, 1);
  EXPECT_EQ(c.changed_cases, 6);

  EXPECT_EQ(c.outliers[1][1], 5);
  EXPECT_EQ(c.outliers[1][3], 1);

  ASSERT_EQ(c.group_transitions.size(), 2u);
  const CompareTransition& first = c.group_transitions[0];
  EXPECT_EQ(c.pools.groups.Value(first.from), "123");
  EXPECT_EQ(c.pools.groups.Value(first.to), "124");
  EXPECT_EQ(first.case_mix_old, 1250 * kUnit);
  EXPECT_EQ(first.case_mix_new, 2000 * kUnit);
  // The second R pairs with the second R: 401 -> 402, not 400 -> 402.
  EXPECT_EQ(c.pools.groups.Value(c.group_transitions[1].from), "401");
  EXPECT_EQ(c.pools.groups.Value(c.group_transitions[1].to), "402");
  ASSERT_EQ(c.mdc_transitions.size(), 1u);
  EXPECT_EQ(c.pools.mdcs.Value(c.mdc_transitions[0].from), "05");
  EXPECT_EQ(c.pools.mdcs.Value(c.mdc_transitions[0].to), "06");
}

TEST_F(HandMadePair, SameFileTwiceChangesNothing) {
  Comparison c = CompareResultFiles(dir_ / "old.txt", dir_ / "old.txt", nullptr, false);
  EXPECT_EQ(c.matched, 7);
  EXPECT_EQ(c.changed_cases, 0);
  EXPECT_EQ(c.change.Total(), 0);
  EXPECT_EQ(c.most_waiting, 0);  // the same order pairs every case at once
}

// Repeated ids pair by order of occurrence, whatever the order of the other ids around them.
TEST(CaseMatcher, PairsTheKthOccurrenceOfAnIdWithTheKth) {
  struct Row {
    std::vector<std::string> old_ids, new_ids;
    std::string pairs;  // "old line>new line" of each pair, then "-line" / "+line" for the rest
  } rows[] = {
      {{"a", "b", "c"}, {"a", "b", "c"}, "1>1 2>2 3>3"},
      {{"a", "b", "c"}, {"c", "b", "a"}, "2>2 3>1 1>3"},
      {{"x", "y", "x"}, {"y", "x", "x"}, "2>1 1>2 3>3"},
      {{"x", "x", "x"}, {"x", "x"}, "1>1 2>2 -3"},
      {{"a"}, {"b", "a", "c"}, "1>2 +1 +3"},
      {{}, {"a"}, "+1"},
  };
  for (const Row& row : rows) {
    std::string got;
    auto add = [&got](const std::string& text) { got += (got.empty() ? "" : " ") + text; };
    CaseMatcher matcher(MatchSink{
        [&](std::string_view, const CompareCase& o, const CompareCase& n) {
          add(std::to_string(o.line) + ">" + std::to_string(n.line));
        },
        // (append: "-" + a std::string trips a false GCC 12 -Wrestrict here)
        [&](std::string_view, const CompareCase& o) {
          add(std::string("-").append(std::to_string(o.line)));
        },
        [&](std::string_view, const CompareCase& n) {
          add(std::string("+").append(std::to_string(n.line)));
        }});
    const std::size_t steps = std::max(row.old_ids.size(), row.new_ids.size());
    for (std::size_t i = 0; i < steps; ++i) {
      CompareCase o, n;
      o.line = n.line = static_cast<std::int64_t>(i + 1);
      std::string_view oid, nid;
      if (i < row.old_ids.size()) oid = row.old_ids[i];
      if (i < row.new_ids.size()) nid = row.new_ids[i];
      matcher.Step(i < row.old_ids.size() ? &oid : nullptr, &o,
                   i < row.new_ids.size() ? &nid : nullptr, &n);
    }
    matcher.Finish();
    EXPECT_EQ(got, row.pairs) << testing::PrintToString(row.old_ids) << " / "
                              << testing::PrintToString(row.new_ids);
  }
}

// Thousands of cases waiting at once, in the orders that grow, shift and empty the waiting store:
// every case still finds its own partner and nothing is left over. Ids of every length, some
// longer than the store keeps beside its entries.
TEST(CaseMatcher, PairsEveryCaseOfLargeReorderings) {
  constexpr int kCases = 6000;
  auto id_of = [](int i) {
    std::string id(1, 'C');
    id += std::to_string(i);
    if (i % 3 == 0) id += std::string(static_cast<std::size_t>(i % 40), 'x');
    return id;
  };
  struct Row {
    const char* order;
    std::function<int(int)> new_index;  // the old case at the i-th place of the new file
  } rows[] = {
      {"reversed", [](int i) { return kCases - 1 - i; }},
      {"first case last", [](int i) { return (i + 1) % kCases; }},
      {"halves swapped", [](int i) { return (i + kCases / 2) % kCases; }},
      {"pairs swapped", [](int i) { return i ^ 1; }},
      {"stride 7", [](int i) { return (i * 7) % kCases; }},  // 7 and 6000 are coprime
  };
  for (const Row& row : rows) {
    std::vector<std::string> old_ids, new_ids;
    for (int i = 0; i < kCases; ++i) {
      old_ids.push_back(id_of(i));
      new_ids.push_back(id_of(row.new_index(i)));
    }
    std::int64_t pairs = 0, wrong = 0, left = 0;
    CaseMatcher matcher(MatchSink{
        [&](std::string_view id, const CompareCase& o, const CompareCase& n) {
          ++pairs;
          if (id != old_ids[static_cast<std::size_t>(o.line)] ||
              id != new_ids[static_cast<std::size_t>(n.line)]) {
            ++wrong;
          }
        },
        [&](std::string_view, const CompareCase&) { ++left; },
        [&](std::string_view, const CompareCase&) { ++left; }});
    std::size_t most_waiting = 0;
    for (int i = 0; i < kCases; ++i) {
      CompareCase o, n;
      o.line = n.line = i;
      std::string_view oid = old_ids[static_cast<std::size_t>(i)];
      std::string_view nid = new_ids[static_cast<std::size_t>(i)];
      matcher.Step(&oid, &o, &nid, &n);
      most_waiting = std::max(most_waiting, matcher.waiting());
    }
    matcher.Finish();
    EXPECT_EQ(pairs, kCases) << row.order;
    EXPECT_EQ(wrong, 0) << row.order;
    EXPECT_EQ(left, 0) << row.order;
    EXPECT_EQ(matcher.waiting(), 0u) << row.order;
    if (std::string_view(row.order) == "reversed") {
      EXPECT_EQ(most_waiting, std::size_t{kCases});
    }
  }
}

// The waiting cases are kept under a hash key drawn by each process: two runs of the comparison
// on the same files must still write the same bytes, the cases of one file only in the order of
// their lines, whatever the order of the slots they waited in.
TEST(CaseMatcher, OutputsDoNotDependOnTheProcessHashKey) {
  test::TempDir dir;
  constexpr int kCases = 3000;  // more than the store's first slots: it grows and is rehashed
  std::vector<CaseRow> old_rows, new_rows;
  for (int i = 0; i < kCases; ++i) {
    std::string id(1, 'K');
    id += std::to_string(i * 7919 % 100003);
    if (i % 5 != 0) old_rows.push_back(test::GroupCase(id.c_str(), "123", "1.250"));
    if (i % 7 != 0) {
      new_rows.push_back(test::GroupCase(id.c_str(), i % 3 == 0 ? "124" : "123", "1.250"));
    }
  }
  std::reverse(new_rows.begin(), new_rows.end());
  test::WriteFile(dir / "old.txt", test::FullFile(old_rows));
  test::WriteFile(dir / "new.txt", test::FullFile(new_rows));
  std::string first;
  for (const char* csv : {"a.csv", "b.csv"}) {
    test::ProcessResult r =
        test::RunReport({"--compare", "--csv=" + (dir / csv), dir / "old.txt", dir / "new.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string bytes = test::ReadFile(dir / csv);
    EXPECT_NE(bytes.find(",old only,"), std::string::npos);
    EXPECT_NE(bytes.find(",new only,"), std::string::npos);
    if (first.empty()) {
      first = bytes;
    } else {
      EXPECT_TRUE(bytes == first) << "the two runs' CSV files differ";
    }
  }
}

TEST_F(HandMadePair, ProgramWritesJsonCsvAndHtml) {
  test::ProcessResult r = test::RunReport({"--compare", "--json", "--csv=" + (dir_ / "c.csv"),
                                           "--html=" + (dir_ / "c.html"), dir_ / "old.txt",
                                           dir_ / "new.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* member :
       {"\"cases_old\": 7", "\"cases_new\": 7", "\"matched\": 6", "\"only_old\": 1",
        "\"only_new\": 1", "\"case_mix_old\": 7.65", "\"case_mix_new\": 9.5",
        "\"cmi_old\": 1.0929", "\"cmi_new\": 1.3571", "\"final_group_changed\": 2",
        "\"outlier_class_changed\": 1", "\"total\": 1.85", "\"final_group_change\": 1.25",
        "\"within_group\": 0.4", "\"unmatched\": 0.2", "\"from\": \"123\"", "\"to\": \"124\"",
        "\"case_mix_new\": 2", "\"transitions\": ["}) {
    EXPECT_NE(r.out.find(member), std::string::npos) << member;
  }
  const std::string csv = test::ReadFile(dir_ / "c.csv");
  EXPECT_EQ(csv.substr(0, 24), "CaseId,InFiles,Changes,L");
  EXPECT_NE(csv.find("\r\nA,both,group weight mdc trace,1,6,123,124,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nC,both,weight trace,3,4,300,300,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nD,old only,,4,,700,,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nE,new only,,,3,,600,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",1.000,1.300,0.300,"), std::string::npos) << csv;  // B, old and new
  std::size_t rows = 0;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
    ++rows;
  }
  EXPECT_EQ(rows, 7u);  // the header and six changed cases

  const std::string html = test::ReadFile(dir_ / "c.html");
  for (const char* part : {"<svg", "+1.850", "123 → 124", "Outlier-Klassen alt → neu"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
}

TEST_F(HandMadePair, DifferentLayoutsAreRefusedWithOneLine) {
  test::WriteFile(dir_ / "short.txt",
                  "R1|6.0|1.11||05|123|Herzinfarkt|13|290|H|6.5|2|12|20|1.250|1.715|\r\n");
  test::ProcessResult r = test::RunReport(
      {"--compare", "--csv=" + (dir_ / "c.csv"), dir_ / "old.txt", dir_ / "short.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("only result files of the same layout can be compared"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.csv"));

  test::WriteFile(dir_ / "notes.txt", "just a note\r\n");
  r = test::RunReport({"--compare", dir_ / "old.txt", dir_ / "notes.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("not a result file"), std::string::npos) << r.err;

  r = test::RunReport({"--compare", dir_ / "old.txt"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("--compare needs two result files"), std::string::npos) << r.err;
}

TEST(ExactWeight, KeepsEveryDecimalOfTheSum) {
  struct Row {
    WeightSum units;
    const char* text;
  } rows[] = {{0, "0.000"},          {1250000, "1.250"},  {1234500, "1.2345"},
              {-385500, "-0.3855"},  {1, "0.000001"},     {12345678000000, "12345678.000"}};
  for (const Row& row : rows) {
    EXPECT_EQ(ExactWeight(row.units), row.text) << row.text;
  }
}

}  // namespace
}  // namespace korval
