// The versions of a run, each read once into a value the code asks or switches on: the grouper
// version with what the grouper and the rules ask of it, the SPG rule set and the cost-weight rule
// the versions select, and the set of versions a case is grouped and completed with. Versions
// are texts compared byte by byte: "10.0" is below "5.1", "5.10" above it, "1.10" below "1.7".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korval {

// A grouper version ("-grouper", or a version-table row's) read once.
class GrouperVersionValue {
 public:
  GrouperVersionValue() = default;
  explicit GrouperVersionValue(std::string_view text);

  // The version as given ("1.11"); empty when none was given.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Its minor number: the two characters from the third on as a whole number ("1.11" gives 11,
  // "1.9" gives 9); 8 when they do not convert ("1.2b", an empty version).
  std::int32_t minor() const { return minor_; }
  // Its place among the versions the grouper knows, in their order: 0 for "1.2", 1 for "1.2b",
  // 2 for "1.3", ... 10 for "1.11"; -1 for a version it does not know.
  int place() const { return place_; }
  // The code that ends the grouper's command line for it ("-g 03111 ", with its blank); empty
  // for a version the grouper does not know.
  std::string_view code() const;
  // The text sorts at or after "1.7" byte by byte, as the oldest rule set asks: "1.8" and "1.9"
  // do, "1.10" and "1.11" do not.
  bool SortsFrom1_7() const { return sorts_from_1_7_; }

 private:
  std::string text_;
  std::int32_t minor_ = 8;
  int place_ = -1;
  bool sorts_from_1_7_ = false;
};

// The grouper versions the grouper knows, in their order: "1.2, 1.2b, ... 1.11".
std::string KnownGrouperVersions();

enum class SpgRuleSet { kLegacyA, kSet51, kLegacyB, kLegacyC, kSet60, kNone };

// The outlier rule and effective cost weight of the completion, by exact cost-weight version.
enum class CostWeightRule {
  kCopy,  // any other version ("3_1", ...): the cost weight as the table gives it
  kV31,
  kV41,
  kV51,
  kV60,
};

struct VersionRules {
  SpgRuleSet rule_set = SpgRuleSet::kLegacyA;
  CostWeightRule cost_weight = CostWeightRule::kCopy;
};

// The rule set for the versions: below "5.1" (so "3_1", "4.1" and "10.0") legacy A; "5.1" with
// grouper "1.8" to "1.11" set 5.1, with "1.7" legacy B, with any other grouper legacy C; "6.0"
// set 6.0; any other text above "5.1" ("5.10", "6.1") none.
SpgRuleSet ChooseSpgRuleSet(std::string_view cost_weight_version,
                            const GrouperVersionValue& grouper_version);

CostWeightRule ChooseCostWeightRule(std::string_view cost_weight_version);

inline VersionRules ChooseRules(std::string_view cost_weight_version,
                                const GrouperVersionValue& grouper_version) {
  return {ChooseSpgRuleSet(cost_weight_version, grouper_version),
          ChooseCostWeightRule(cost_weight_version)};
}

// The versions a case is grouped and completed with, and what they select: the run's own (the
// options'), or in automatic mode those of the version-table row that the case's date chose
// (SelectVersionRow). The case record's stamps are taken from them.
struct VersionSet {
  std::string RunModeVersion = "1.0";  // "1.1" once a version-table row was applied
  GrouperVersionValue GrouperVersion;
  std::string ExtraVersion;  // the third text of an applied version-table row
  std::string CostWeightVersion;
  // The code mappings of the grouper version, set from its minor number by SetGrouperFlags:
  // above 8, diagnoses are mapped, procedures cut to 4 characters and the Z-code rule applied;
  // above 10, procedures are mapped too. Both stay false until SetGrouperFlags runs, which
  // automatic mode leaves to the choice of a row.
  bool GrouperMinorAbove8 = false;
  bool GrouperMinorAbove10 = false;
  // The rule set and cost-weight rule of CostWeightVersion and GrouperVersion (SetVersionRules).
  VersionRules Rules;
};

// Sets GrouperMinorAbove8 and GrouperMinorAbove10 from the minor number of GrouperVersion.
void SetGrouperFlags(VersionSet& versions);

// Reads the cost-weight and grouper versions into Rules. Run whenever they change.
inline void SetVersionRules(VersionSet& versions) {
  versions.Rules = ChooseRules(versions.CostWeightVersion, versions.GrouperVersion);
}

}  // namespace korval
