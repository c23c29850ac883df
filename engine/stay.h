// Length of stay and age of a case, from the texts of its dates: plain arithmetic, no run state.
#pragma once

#include <cstdint>
#include <string_view>

namespace korval {

// The stay of a case as the dates and leave hours give it. A figure may come out negative (a
// discharge before the admission, leave longer than the stay); the case record shows such a
// figure as 0 with an empty text.
struct StayFigures {
  std::int32_t days = 0;         // days after leave, the day of admission counted
  std::int32_t days2 = 0;        // the same, kept apart for the result (the one-day rule leaves it)
  std::int32_t hours = 0;        // hours after leave
  std::int64_t minutes = 0;      // minutes before leave (beyond 32 bits for the longest stays)
  std::int32_t gross_days = 0;   // days before leave
  std::int32_t gross_hours = 0;  // hours before leave
};

// Admission and discharge as YYYYMMDD[hh[mm]]; a date that does not read gives 0 days and hours,
// a time that does not read gives 0 hours. Leave hours that read as a whole number are deducted
// from the stay after leave (whole days of them from the days).
StayFigures ComputeStay(std::string_view admission, std::string_view discharge,
                        std::string_view leave_hours);

// Whole years from `birth` to `reference` (YYYYMMDD...); 0 when a date cannot be read. When only
// the birth year is known (month "00"), the difference of the years.
std::int32_t AgeInYears(std::string_view birth, std::string_view reference);

}  // namespace korval
