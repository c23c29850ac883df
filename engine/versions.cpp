/*
 * Turns version texts into values that the run can branch on. One table gives a grouper version
 * both its place and its command-line code; a GrouperVersionValue looks its place up once, when
 * constructed, and ChooseSpgRuleSet works from that place. Since a place is a position in the
 * table, the order of the rows is part of the rules.
 */
#include "engine/versions.h"

#include <array>
#include <utility>

#include "common/korval_global.h"

namespace korval {

namespace {

// The grouper versions and the code that ends the grouper's command line for each, in their
// order; a version is compared with them exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kGrouperVersionCodes{{
    {"1.2", "-g 03012 "},
    {"1.2b", "-g 03012 "},
    {"1.3", "-g 03013 "},
    {"1.4", "-g 03014 "},
    {"1.5", "-g 03015 "},
    {"1.6", "-g 03016 "},
    {"1.7", "-g 03017 "},
    {"1.8", "-g 03018 "},
    {"1.9", "-g 03019 "},
    {"1.10", "-g 03110 "},
    {"1.11", "-g 03111 "},
}};

// Runs at compile time for the two constants below and at run time for a version as given. The -1
// for an unknown text is below every real place, so it fails each test against them.
constexpr int PlaceOf(std::string_view version) {
  for (std::size_t i = 0; i < kGrouperVersionCodes.size(); ++i) {
    if (kGrouperVersionCodes[i].first == version) return static_cast<int>(i);
  }
  return -1;
}

// Rule set 5.1 takes the groupers from 1.8 on; legacy set B is that of grouper 1.7.
constexpr int kPlaceOf1_7 = PlaceOf("1.7");
constexpr int kPlaceOf1_8 = PlaceOf("1.8");
// ChooseSpgRuleSet tests for 1.7 itself and for 1.8 onward. A row put between the two, or either
// one missing, stops the build here.
static_assert(kPlaceOf1_7 >= 0 && kPlaceOf1_8 == kPlaceOf1_7 + 1);

}  // namespace

GrouperVersionValue::GrouperVersionValue(std::string_view text)
    : text_(text), place_(PlaceOf(text)), sorts_from_1_7_(text >= std::string_view("1.7")) {
  // The length test matters because substr throws when its start lies beyond the end of the text.
  // "1.10" gives "10"; "1.2b" gives "2b", which does not convert.
  const std::string_view digits = text.size() > 2 ? text.substr(2, 2) : std::string_view();
  // Set again on failure, so the result does not depend on what a failed conversion leaves in
  // minor_.
  if (!TryStrToInt(digits, minor_)) minor_ = 8;
}

std::string_view GrouperVersionValue::code() const {
  // The view points into the constant table, not into this object, so it stays valid after the
  // object is gone.
  return place_ < 0 ? std::string_view()
                    : kGrouperVersionCodes[static_cast<std::size_t>(place_)].second;
}

std::string KnownGrouperVersions() {
  std::string list;
  for (const auto& [text, code] : kGrouperVersionCodes) {
    if (!list.empty()) list.append(", ");
    list.append(text);
  }
  return list;
}

SpgRuleSet ChooseSpgRuleSet(std::string_view cv, const GrouperVersionValue& gv) {
  // An empty version sorts below "5.1" as well and gets legacy A.
  if (cv < "5.1") return SpgRuleSet::kLegacyA;
  if (cv == "5.1") {
    // Compared by place, not by text: "1.10" has place 9 and passes against 7 for "1.8", though as
    // text it sorts below "1.8". Places 0 to 5 and the -1 of an unknown version fall through to
    // legacy C.
    if (gv.place() >= kPlaceOf1_8) return SpgRuleSet::kSet51;
    if (gv.place() == kPlaceOf1_7) return SpgRuleSet::kLegacyB;
    return SpgRuleSet::kLegacyC;
  }
  if (cv == "6.0") return SpgRuleSet::kSet60;
  return SpgRuleSet::kNone;
}

CostWeightRule ChooseCostWeightRule(std::string_view version) {
  if (version == "3.1") return CostWeightRule::kV31;
  if (version == "4.1") return CostWeightRule::kV41;
  if (version == "5.1") return CostWeightRule::kV51;
  if (version == "6.0") return CostWeightRule::kV60;
  return CostWeightRule::kCopy;
}

void SetGrouperFlags(VersionSet& versions) {
  // "1.8" and versions whose minor number falls back to 8 set neither flag, "1.9" and "1.10" set
  // the first only, "1.11" sets both.
  const std::int32_t minor = versions.GrouperVersion.minor();
  versions.GrouperMinorAbove8 = minor > 8;
  versions.GrouperMinorAbove10 = minor > 10;
}

}  // namespace korval
