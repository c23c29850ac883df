// Figures for people to read: thousands separated by "'" as the Swiss write them, "." as
// decimal point whatever the locale ("1'234'567", "12'345.678").
#pragma once

#include <cstdint>
#include <string>

namespace korval {

std::string GroupThousands(std::int64_t n);
// Fixed point with `decimals` decimals, rounded to the nearest, thousands separated.
std::string GroupThousands(double value, int decimals);

}  // namespace korval
