/*
 * Does money and weight arithmetic in whole numbers, so that sums do not depend on the order of
 * adding. Weights become integer units, a base rate becomes centimes, and their product is a
 * revenue in finer units that is rounded only when centimes are wanted. Parsing a base rate
 * accepts one strict form and otherwise gives a reason for the user. Splitting a rounded total
 * over its parts and writing amounts as text complete the path.
 */
#include "report/exact_sums.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "common/number_text.h"

namespace korval {

namespace {

constexpr std::string_view kHowToWrite =
    "give the francs per cost weight 1.0 with at most two "
    "decimals, e.g. --base-rate=9650.50";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "digits" or "digits.d" or "digits.dd": the centimes; false for any other form.
bool ReadFrancs(std::string_view text, std::int64_t& centimes) {
  const std::size_t point = text.find('.');
  std::string_view francs = text.substr(0, point);
  std::string_view cents = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Twelve digits at most keep the result below 10^14 centimes, far inside 64 bits, so the loop
  // below cannot overflow.
  if (francs.empty() || francs.size() > 12 || !std::all_of(francs.begin(), francs.end(), IsDigit)) {
    return false;
  }
  if (point != std::string_view::npos &&
      (cents.empty() || cents.size() > 2 || !std::all_of(cents.begin(), cents.end(), IsDigit))) {
    return false;
  }
  centimes = 0;
  for (char c : francs) centimes = centimes * 10 + (c - '0');
  centimes *= 100;
  // A single decimal counts tens of centimes: "9650.5" gives 965000 + 50 = 965050.
  if (!cents.empty()) centimes += (cents[0] - '0') * 10 + (cents.size() > 1 ? cents[1] - '0' : 0);
  return true;
}

// Why a text that is no amount of francs is none.
std::string WhyNotFrancs(std::string_view text) {
  // Reads the text again with strtod, which takes more forms than ReadFrancs, to find the reason
  // that fits. NaN and infinity are tested first because the later comparisons assume a finite
  // value. "1e999" is beyond the range, "inf" is not finite, "-5" is not above 0, "9650.505" has
  // too many decimals and "1e3" is a number in the wrong form.
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(s.c_str(), &end);
  const bool number = !s.empty() && end == s.c_str() + s.size();
  if (number && std::isnan(value)) return "not a number; " + std::string(kHowToWrite);
  if (number && std::isinf(value)) {
    return std::string(errno == ERANGE ? "beyond the range of numbers" : "not a finite amount") +
           "; " + std::string(kHowToWrite);
  }
  if (number && value <= 0) return "the base rate must be above 0 francs";
  if (number) {
    const std::size_t point = s.find('.');
    if (point != std::string::npos && s.find_first_of("eE") == std::string::npos &&
        s.size() - point - 1 > 2) {
      return "more than two decimals: a base rate is francs and centimes";
    }
    return "not written as francs and centimes; " + std::string(kHowToWrite);
  }
  return "not an amount of francs; " + std::string(kHowToWrite);
}

}  // namespace

bool WeightUnitsOf(double weight, WeightSum& units) {
  // Written as a negated comparison so that NaN, for which each comparison is false, is refused
  // together with weights at or beyond the limit.
  if (!(std::fabs(weight) < kWeightLimit)) {
    units = 0;
    return false;
  }
  units = std::llround(weight * kWeightUnitsPerOne);
  return true;
}

double WeightValue(WeightSum units) { return static_cast<double>(units) / kWeightUnitsPerOne; }

std::optional<BaseRate> ParseBaseRate(std::string_view text, std::string& reason) {
  std::int64_t centimes = 0;
  if (!ReadFrancs(text, centimes)) {
    reason = WhyNotFrancs(text);
    return std::nullopt;
  }
  // "0.00" has the right form and passes ReadFrancs, so zero is refused here.
  if (centimes <= 0) {
    reason = "the base rate must be above 0 francs";
    return std::nullopt;
  }
  if (centimes > kMaxBaseRateCentimes) {
    reason = "above " + FrancsText(kMaxBaseRateCentimes) +
             " francs, more than any base rate and than the exact sums are made for";
    return std::nullopt;
  }
  return BaseRate{centimes};
}

RevenueSum RevenueOf(WeightSum weight_units, const BaseRate& rate) {
  return weight_units * rate.centimes;
}

// Rounds to the nearest centime, halves away from zero. Working on the magnitude treats both signs
// alike: 2.5 centimes become 3, and -2.5 become -3.
std::int64_t RoundToCentimes(RevenueSum revenue) {
  const bool negative = revenue < 0;
  const RevenueSum magnitude = negative ? -revenue : revenue;
  const auto centimes = static_cast<std::int64_t>((magnitude + kRevenueUnitsPerCentime / 2) /
                                                  kRevenueUnitsPerCentime);
  return negative ? -centimes : centimes;
}

// Rounds the parts so that they add up to `whole`. Three parts of 33.33 centimes with a whole of
// 100 round to 33 each; one centime is missing, all lost the same, and the first part gets it: 34,
// 33, 33. Without parts the result is empty, whatever `whole` is.
std::vector<std::int64_t> CentimesAddingUpTo(std::int64_t whole,
                                             const std::vector<RevenueSum>& parts) {
  std::vector<std::int64_t> rounded;
  std::vector<RevenueSum> lost;  // what each rounding left out
  for (RevenueSum p : parts) {
    rounded.push_back(RoundToCentimes(p));
    lost.push_back(p - static_cast<RevenueSum>(rounded.back()) * kRevenueUnitsPerCentime);
  }
  std::int64_t missing = whole - std::accumulate(rounded.begin(), rounded.end(), std::int64_t{0});
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A centime more goes to the parts rounded down the most, a centime less to those rounded up
  // the most; ties to the earlier part.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return missing > 0 ? lost[a] > lost[b] : lost[a] < lost[b];
  });
  // Goes round again from the start of the order if more centimes are missing than there are
  // parts.
  for (std::size_t i = 0; missing != 0 && !order.empty(); i = (i + 1) % order.size()) {
    rounded[order[i]] += missing > 0 ? 1 : -1;
    missing += missing > 0 ? -1 : 1;
  }
  return rounded;
}

std::string FrancsText(std::int64_t centimes, bool sign) {
  std::string text = GroupThousands(centimes / 100);
  // Division cuts towards zero, so -50 centimes leave 0 francs and the minus would be lost; it is
  // put back here. From -100 down the francs carry it themselves: -1250 is -12 francs and 50
  // centimes.
  if (centimes < 0 && centimes > -100) text.insert(text.begin(), '-');
  const std::int64_t cents = centimes < 0 ? -(centimes % 100) : centimes % 100;
  text.push_back('.');
  text.push_back(static_cast<char>('0' + cents / 10));
  text.push_back(static_cast<char>('0' + cents % 10));
  if (sign && centimes > 0) text.insert(text.begin(), '+');
  return text;
}

// Takes out the apostrophes between thousands, so that a program reading the CSV gets a plain
// number: 1'234.50 becomes 1234.50.
std::string FrancsPlain(std::int64_t centimes) {
  std::string text = FrancsText(centimes);
  text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
  return text;
}

double FrancsValue(std::int64_t centimes) { return static_cast<double>(centimes) / 100.0; }

}  // namespace korval
