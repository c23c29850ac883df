/*
 * Writes the comparison as CSV, one row per case. The constructor writes the header, each Add
 * appends a row to the file's buffer, and Commit finishes the file after the last row. The header
 * and Add list the columns separately, so their order must be changed in both. Revenue columns
 * appear in both only when a base rate was given.
 */
#include "report/compare/compare_csv.h"

#include <array>

namespace korval {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kMinDecimals = 3;

// Columns: the case, what changed, then each figure old and new.
constexpr std::array<std::string_view, 23> kColumns = {
    "CaseId",          "InFiles",          "Changes",
    "LineOld",         "LineNew",          "FinalDrgOld",
    "FinalDrgNew",     "GrouperDrgOld",    "GrouperDrgNew",
    "MdcOld",          "MdcNew",           "OutlierClassOld",
    "OutlierClassNew", "CaseMixWeightOld", "CaseMixWeightNew",
    "CaseMixChange",   "StayDaysOld",      "StayDaysNew",
    "SpgLabelOld",     "SpgLabelNew",      "CostWeightVersionOld",
    "CostWeightVersionNew", "StatusOld"};
// Written right after kColumns and before the revenue columns, completing the pair begun by
// StatusOld.
constexpr std::string_view kLastColumn = "StatusNew";
// With a base rate.
constexpr std::string_view kRevenueColumns[] = {"RevenueOld", "RevenueNew", "RevenueChange"};

// Joins the words of the set bits in table order, whatever their numeric order: group and weight
// together give "group weight". No changes give an empty text.
std::string ChangeWords(unsigned changes) {
  static constexpr std::pair<unsigned, std::string_view> kWords[] = {
      {kChangedGroup, "group"},
      {kChangedOutlierClass, "outlier class"},
      {kChangedWeight, "weight"},
      {kChangedMdc, "mdc"},
      {kChangedTrace, "trace"}};
  std::string text;
  for (const auto& [bit, word] : kWords) {
    if ((changes & bit) == 0) continue;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

}  // namespace

// Works on whole millionths, so no floating-point rounding enters. -1250000 gives "-1.250",
// 1234567 gives "1.234567" and 50 gives "0.00005".
std::string ExactWeight(WeightSum units) {
  // The sign is split off first because the remainder of a negative number would be negative too.
  const bool negative = units < 0;
  const WeightSum magnitude = negative ? -units : units;
  const auto whole = static_cast<unsigned long long>(magnitude / 1000000);
  std::string fraction = std::to_string(static_cast<unsigned long long>(magnitude % 1000000));
  // Restores the leading zeros that to_string leaves out: a remainder of 50 must become "000050"
  // before trailing zeros are cut.
  fraction.insert(0, 6 - fraction.size(), '0');
  while (fraction.size() > kMinDecimals && fraction.back() == '0') fraction.pop_back();
  std::string text;
  if (negative) text.push_back('-');
  text.append(std::to_string(whole)).append(".").append(fraction);
  return text;
}

CompareCsv::CompareCsv(const std::string& path, const CsvDialect& dialect,
                       std::optional<BaseRate> rate)
    : file_(path, DashName::kStandardOutput), out_(file_.buffer()), dialect_(dialect), rate_(rate) {
  // The mark must come before any other byte of the output.
  if (dialect_.byte_order_mark) out_.append(kUtf8ByteOrderMark);
  for (std::string_view c : kColumns) Field(c);
  Field(kLastColumn);
  if (rate_) {
    for (std::string_view c : kRevenueColumns) Field(c);
  }
  out_.append(kLineEnd);
  first_ = true;
}

void CompareCsv::Field(std::string_view cp1252) {
  // The separator goes before every field but the first, so a row never ends in one. Whoever
  // starts a row must set first_.
  if (!first_) out_.push_back(dialect_.separator);
  first_ = false;
  AppendCsvField(cp1252, out_, dialect_);
}

void CompareCsv::Pair(const CompareCase* o, const CompareCase* n,
                      const std::string& (*value)(const CompareCase&, const ComparePools&),
                      const ComparePools& pools) {
  // A named empty string lets both branches yield a reference, so pooled texts are passed on
  // without a copy.
  static const std::string kEmpty;
  Field(o != nullptr ? value(*o, pools) : kEmpty);
  Field(n != nullptr ? value(*n, pools) : kEmpty);
}

// A null pointer stands for the file that lacks the case. Its fields stay empty but are still
// written, which keeps the columns aligned.
void CompareCsv::Add(std::string_view id, const CompareCase* o, const CompareCase* n,
                     unsigned changes, const ComparePools& pools) {
  first_ = true;
  Field(id);
  Field(o != nullptr && n != nullptr ? "both" : o != nullptr ? "old only" : "new only");
  Field(ChangeWords(changes));
  // For values built on the spot; Pair serves the texts that already lie in a pool.
  auto both = [this, o, n](auto text_of) {
    Field(o != nullptr ? text_of(*o) : std::string());
    Field(n != nullptr ? text_of(*n) : std::string());
  };
  both([](const CompareCase& c) { return std::to_string(c.line); });
  Pair(o, n, [](const CompareCase& c, const ComparePools& p) -> const std::string& {
    return p.groups.Value(c.final_group);
  }, pools);
  Pair(o, n, [](const CompareCase& c, const ComparePools& p) -> const std::string& {
    return p.groups.Value(c.grouper_drg);
  }, pools);
  Pair(o, n, [](const CompareCase& c, const ComparePools& p) -> const std::string& {
    return p.mdcs.Value(c.mdc);
  }, pools);
  both([](const CompareCase& c) { return std::string(OutlierWord(c.outlier_class)); });
  both([](const CompareCase& c) { return ExactWeight(c.weight); });
  // An absent side counts as zero here, although its own weight field is empty: a case of weight
  // 0.8 found only in the old file gives "-0.800".
  const WeightSum change = (n != nullptr ? WeightSum(n->weight) : 0) -
                           (o != nullptr ? WeightSum(o->weight) : 0);
  Field(ExactWeight(change));
  // A stay of 0 days is written as "0"; only the -1 of an unknown stay becomes empty.
  both([](const CompareCase& c) { return c.stay < 0 ? std::string() : std::to_string(c.stay); });
  Pair(o, n, [](const CompareCase& c, const ComparePools& p) -> const std::string& {
    return p.labels.Value(c.label);
  }, pools);
  Pair(o, n, [](const CompareCase& c, const ComparePools& p) -> const std::string& {
    return p.versions.Value(c.version);
  }, pools);
  both([](const CompareCase& c) { return std::string(StatusWord(c.status)); });
  if (rate_) {
    const BaseRate rate = *rate_;
    auto revenue = [rate](const CompareCase& c) {
      return FrancsPlain(RoundToCentimes(RevenueOf(c.weight, rate)));
    };
    both(revenue);
    // As with the weights, an absent side enters the change with weight 0 while its own revenue
    // field stays empty.
    Field(FrancsPlain(RevenueChangeOf(o != nullptr ? o->weight : 0, n != nullptr ? n->weight : 0,
                                      rate)));
  }
  out_.append(kLineEnd);
  // Called only once the row is complete, line end included.
  file_.MaybeFlush();
}

void CompareCsv::Commit() { file_.Commit(); }

}  // namespace korval
