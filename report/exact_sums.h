// Sums that add up to the last digit: the case mix in millionths of a cost weight, and the
// revenue at a base rate in hundred-millionths of a franc (a millionth of a weight times a
// centime of the base rate). Both are whole numbers in 128 bits, so that no sum is rounded and the
// parts of a change add up to the whole change exactly; a figure is rounded only when it is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// Weights in millionths. A result file writes them with at most four decimals, so a weight it
// holds is exact in millionths.
inline constexpr double kWeightUnitsPerOne = 1e6;
using WeightSum = __int128;
// Every weight of a result file lies below a trillion (the effective cost weight holds at most 12
// characters); a billion of them sum without overflow in 128 bits, times any base rate.
inline constexpr double kWeightLimit = 1e12;

// `weight` in millionths into `units`; false (and `units` 0) when it is not below kWeightLimit.
bool WeightUnitsOf(double weight, WeightSum& units);
double WeightValue(WeightSum units);

// The base rate: francs per cost weight 1.0, in centimes.
struct BaseRate {
  std::int64_t centimes = 0;
};
// The highest base rate taken: ten million francs.
inline constexpr std::int64_t kMaxBaseRateCentimes = 1'000'000'000;

// Reads a base rate written as francs with at most two decimals ("9650", "9650.5", "10245.50").
// Anything else - 0, a negative amount, "nan", "inf", "1e400", an exponent, more decimals, text,
// nothing - gives no rate and the reason in `reason` (a phrase to follow the option).
std::optional<BaseRate> ParseBaseRate(std::string_view text, std::string& reason);

// Revenue in hundred-millionths of a franc: 10^6 of them make a centime.
using RevenueSum = __int128;
inline constexpr std::int64_t kRevenueUnitsPerCentime = 1'000'000;
RevenueSum RevenueOf(WeightSum weight_units, const BaseRate& rate);

// `revenue` rounded to the centime, halves away from zero.
std::int64_t RoundToCentimes(RevenueSum revenue);
// The parts rounded to the centime so that they add up to `whole` centimes (the rounded sum of
// the parts, or the rounded figure they split): each part is its own rounding, or one centime
// beside it where the roundings would not add up, given to the parts whose roundings lost most.
std::vector<std::int64_t> CentimesAddingUpTo(std::int64_t whole,
                                             const std::vector<RevenueSum>& parts);

// Francs for people: "12'062.50", with "+" before a positive amount when `sign`.
std::string FrancsText(std::int64_t centimes, bool sign = false);
// Francs for files: "12062.50", "-3.05".
std::string FrancsPlain(std::int64_t centimes);
double FrancsValue(std::int64_t centimes);

}  // namespace korval
