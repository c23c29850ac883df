// The shipped catalogue holds together: every row that completion reads converts and has its trim
// points in order, and every group that the grouper dictionary, the SPG rules or a dom.inx table
// can give has a row in every cost-weight version. A hand edit that breaks one of these would
// otherwise show only as a result loop that stops at some case.

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/korval_global.h"
#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;  // [0] the key, [n] column n
using Rows = std::map<std::string, Row>;

// These prefixes start the keys of the drg rows, as in "6.0#586". "3_1" and "3.1" are two separate
// versions here, so a group needs a row under both.
const char* const kVersions[] = {"3_1", "3.1", "4.1", "5.1", "6.0"};

// Every group that an SPG rule gives by itself.
const char* const kSpgGroups[] = {
    "586", "629", "810", "811", "812", "813", "814", "858", "859", "866", "873", "874",
    "900", "901", "902", "903", "904", "905", "906", "907", "908", "911", "912", "913",
    "914", "915", "917", "918", "920", "921", "930", "932", "933", "934", "935", "936",
    "937", "938", "939", "940", "985", "986", "987", "988", "1901"};

// Merges the .tsv files of one folder into a single map under the first field. A key that occurs
// twice keeps the row read last, and the order in which directory_iterator visits files is
// unspecified.
Rows ReadTsvFolder(const std::string& folder) {
  Rows rows;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".tsv") continue;
    for (const std::string& line : test::Lines(test::ReadFile(e.path().string()))) {
      if (line.empty() || line[0] == '#') continue;
      Row row;
      std::stringstream s(line);
      std::string field;
      while (std::getline(s, field, '\t')) row.push_back(field);
      // getline yields no field after a closing tab: "a\tb\t" gives only two. Adding the empty
      // third keeps an empty last column in the row, which the check for 27 fields relies on.
      if (!line.empty() && line.back() == '\t') row.push_back("");
      rows[row[0]] = row;
    }
  }
  return rows;
}

// Rows of the dom tables differ in length, so a column past the end reads as empty instead of
// indexing out of range.
std::string Column(const Row& row, std::size_t column) {
  return column < row.size() ? row[column] : std::string();
}

// Read from disk once, at the first call, and shared by the tests after that.
const Rows& DrgRows() {
  static const Rows rows = ReadTsvFolder(test::SourceDir() + "data/tables/drg");
  return rows;
}

const Rows& DomRows() {
  static const Rows rows = ReadTsvFolder(test::SourceDir() + "data/tables/dom");
  return rows;
}

bool IsDecimal(const std::string& text) {
  double value = 0;
  return !text.empty() && TryStrToFloat(text, value);
}

bool IsWhole(const std::string& text, int& value) {
  return !text.empty() && TryStrToInt(text, value);
}

TEST(Catalogue, RowsConvertAndKeepTheirTrimPointsInOrder) {
  // Without this floor an empty folder would pass, since the loop below would check nothing.
  ASSERT_GT(DrgRows().size(), 3000u);
  for (const auto& [key, row] : DrgRows()) {
    SCOPED_TRACE(key);
    // Has to stop the test here: the lines below index up to row[15] directly. 27 is the key plus
    // 26 columns.
    ASSERT_EQ(row.size(), 27u) << "columns 1 to 26";
    EXPECT_TRUE(row[1] == "P" || row[1] == "M" || row[1] == "A");
    EXPECT_EQ(row[3].size(), 2u);
    EXPECT_TRUE(IsDecimal(row[8])) << "cost weight " << row[8];
    EXPECT_LE(row[8].size(), 6u) << "cost weight field holds 6 characters";
    EXPECT_TRUE(IsDecimal(row[9])) << "mean stay " << row[9];
    int ltp = 0, htp = 0, htp2 = 0;
    ASSERT_TRUE(IsWhole(row[10], ltp) && IsWhole(row[11], htp) && IsWhole(row[12], htp2));
    double mean = 0;
    TryStrToFloat(row[9], mean);
    // The order is strict on each side: 2, 5.4, 11, 17 passes, while a lower trim point of 5 with
    // a mean of 5.0 fails.
    EXPECT_LT(ltp, mean);
    EXPECT_LT(mean, htp);
    EXPECT_LT(htp, htp2);
    if (key.rfind("6.0#", 0) == 0) {
      EXPECT_TRUE(IsDecimal(row[13]) && IsDecimal(row[14])) << "6.0 needs both factors";
    }
    EXPECT_EQ(row[15].size(), 1u);
  }
}

// Group codes that the dom.inx tables give, with the columns that hold them.
std::set<std::string> TableGroups() {
  const std::map<std::string, std::vector<std::size_t>> kGroupColumns = {
      {"Tdelic", {2, 3, 4}}, {"Tsingproc", {2, 3, 4, 5, 6}}, {"Tcbproc", {3, 4, 5, 6, 7}},
      {"Tccm", {3}},         {"Tapccm", {2}},                 {"Tapcc", {2, 3}},
      {"Tapcc2", {2}},       {"Tapmop", {3}}};
  std::set<std::string> groups;
  for (const auto& [key, row] : DomRows()) {
    // Takes the part between the first two underscores: "x_Tccm_y" gives "Tccm". With one
    // underscore, second is npos and substr runs to the end of the key; with none, first + 1 wraps
    // to 0 and the whole key is looked up.
    std::size_t first = key.find('_'), second = key.find('_', first + 1);
    auto it = kGroupColumns.find(key.substr(first + 1, second - first - 1));
    if (it == kGroupColumns.end()) continue;
    for (std::size_t c : it->second) {
      if (!Column(row, c).empty()) groups.insert(Column(row, c));
    }
  }
  return groups;
}

// Every DRG that a rule of the grouper's output dictionary gives, and its default.
std::set<std::string> GrouperGroups() {
  std::set<std::string> groups;
  std::string text = test::ReadFile(test::SourceDir() + "data/grouper/swissout2009.dic");
  for (std::string line : test::Lines(text)) {
    // With no '#' in the line find gives npos, and substr keeps the line whole.
    line = line.substr(0, line.find('#'));
    std::stringstream s(line);
    std::string first;
    s >> first;
    if (first == "default") s >> first;
    if (first.empty() || first[0] < '0' || first[0] > '9') continue;
    // Going through a number drops leading zeros and anything after the digits, so "0586" becomes
    // "586", the form the row keys are built from.
    groups.insert(std::to_string(std::stoi(first)));
  }
  return groups;
}

TEST(Catalogue, EveryGroupThatCanBeGivenHasARowInEveryVersion) {
  std::set<std::string> groups = TableGroups();
  ASSERT_FALSE(groups.empty());
  std::set<std::string> from_grouper = GrouperGroups();
  // A dictionary that is no longer understood would yield few groups and leave the check below
  // almost empty; the floor makes that fail.
  ASSERT_GT(from_grouper.size(), 100u);
  groups.insert(from_grouper.begin(), from_grouper.end());
  groups.insert(std::begin(kSpgGroups), std::end(kSpgGroups));
  for (const std::string& group : groups) {
    for (const char* version : kVersions) {
      EXPECT_TRUE(DrgRows().count(std::string(version) + "#" + group))
          << "no row " << version << "#" << group;
    }
  }
}

TEST(Catalogue, TableCandidatesHaveAPositiveWeightForTheBestWeightSearches) {
  for (const auto& [key, row] : DomRows()) {
    for (const char* table : {"_Tdelic_", "_Tcbproc_", "_Tsingproc_"}) {
      if (key.find(table) == std::string::npos) continue;
      // Columns 2 to 7 span the group columns of the three tables together. A filled cell in this
      // range must be a group with a 5.1 row, even where the table's own group columns are fewer.
      for (std::size_t c = 2; c <= 7; ++c) {
        std::string group = Column(row, c);
        if (group.empty()) continue;
        auto it = DrgRows().find("5.1#" + group);
        ASSERT_NE(it, DrgRows().end()) << key << " gives " << group;
        double weight = 0;
        // The weight is compared only once it has converted, so a text that is no number fails
        // here too.
        EXPECT_TRUE(TryStrToFloat(it->second[8], weight) && weight > 0) << key;
      }
    }
  }
}

TEST(Catalogue, DomRowsUseTheMarkersAndNumbersTheRulesRead) {
  for (const auto& [key, row] : DomRows()) {
    SCOPED_TRACE(key);
    EXPECT_LE(key.size(), 31u);
    if (key.find("_Tcsp_") != std::string::npos) {
      EXPECT_EQ(Column(row, 1), "KEY2");
    }
    if (key.find("_Tapmop_") != std::string::npos) {
      int threshold = 0;
      EXPECT_TRUE(IsWhole(Column(row, 2), threshold)) << "a non-number stops the result loop";
    }
    std::size_t first = key.find('_');
    // A key that ends in its first underscore is no problem: indexing a std::string at its size
    // gives '\0'.
    if (first != std::string::npos && key[first + 1] == 'L') {
      EXPECT_EQ(Column(row, 1), "KEY");
    }
    if (key.find("_Y") != std::string::npos) {
      EXPECT_FALSE(Column(row, 2).empty());
    }
  }
}

}  // namespace
}  // namespace korval
