#include "engine/stay.h"

#include <limits>

#include "common/korval_global.h"

namespace korval {

namespace {

std::int32_t ClampToInt32(std::int64_t v) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < kLow ? kLow : v > kHigh ? kHigh : v);
}

// Characters `at` to `at + width - 1` (0-based) of `text` as a whole number; false when they
// are missing or not a number.
bool ReadPart(std::string_view text, std::size_t at, std::size_t width, std::int32_t& value) {
  if (text.size() < at + width) return false;
  return TryStrToInt(text.substr(at, width), value);
}

}  // namespace

StayFigures ComputeStay(std::string_view admission, std::string_view discharge,
                        std::string_view leave_hours) {
  StayFigures stay;
  // Days span at most the dates 1899-12-30 to 9999-12-31, but their minutes go beyond 32 bits:
  // the figures are computed in 64 bits. Hours and days fit 32 bits again.
  const std::int32_t a = DayNumber(admission);
  const std::int32_t d = DayNumber(discharge);
  if (a >= 0 && d >= 0) {
    stay.days = d - a + 1;
    const std::int32_t ha = HourOf(admission);
    const std::int32_t hd = HourOf(discharge);
    if (ha >= 0 && hd >= 0) {
      std::int64_t hours = (std::int64_t{stay.days} - 1) * 24 + hd - ha;
      const std::int32_t ma = MinuteOf(admission);
      const std::int32_t md = MinuteOf(discharge);
      if (ma >= 0 && md >= 0) {
        stay.minutes = hours * 60 + md - ma;
        hours = stay.minutes / 60;  // truncates toward zero
      }
      stay.hours = static_cast<std::int32_t>(hours);
    }
  }
  stay.days2 = stay.days;
  stay.gross_days = stay.days;
  stay.gross_hours = stay.hours;

  // Leave hours are deducted from the stay after leave only; the gross stay keeps them.
  std::int32_t leave = 0;
  if (!leave_hours.empty() && TryStrToInt(leave_hours, leave)) {
    stay.days -= leave / 24;
    stay.days2 -= leave / 24;
    stay.hours = ClampToInt32(std::int64_t{stay.hours} - leave);
  }
  return stay;
}

std::int32_t AgeInYears(std::string_view birth, std::string_view reference) {
  std::int32_t ry = 0, rm = 0, rd = 0, by = 0, bm = 0, bd = 0;
  // Only the birth year known: whole years between the two year numbers.
  if (birth.size() >= 6 && birth.substr(4, 2) == "00") {
    if (!ReadPart(reference, 0, 4, ry) || !ReadPart(birth, 0, 4, by)) return 0;
    return ry - by;
  }
  if (!ReadPart(reference, 0, 4, ry) || !ReadPart(reference, 4, 2, rm) ||
      !ReadPart(reference, 6, 2, rd) || !IsValidDate(ry, rm, rd))
    return 0;
  if (!ReadPart(birth, 0, 4, by) || !ReadPart(birth, 4, 2, bm) || !ReadPart(birth, 6, 2, bd))
    return 0;
  std::int32_t age = ry - by - 1;
  if (rm > bm || (rm == bm && rd >= bd)) ++age;
  return age;
}

}  // namespace korval
