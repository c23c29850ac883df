// The final groups that count as "not groupable": the two rows of the catalogue's error
// category ("ERR", "Fehler-DRG und sonstige DRG") whose partition is "A" - 469, principal
// diagnosis not valid as a discharge diagnosis, and 470, not groupable. The other groups of the
// category (468, 476 and 477, an operation unrelated to the principal diagnosis, and 544) are
// operations that the grouper placed, with cost weights of their own: they count as grouped.
// The report counts them, and so does the engine's summary line.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace korval {

inline constexpr std::array<std::string_view, 2> kNotGroupableGroups = {"469", "470"};

inline bool IsNotGroupable(std::string_view final_drg) {
  return std::find(kNotGroupableGroups.begin(), kNotGroupableGroups.end(), final_drg) !=
         kNotGroupableGroups.end();
}

}  // namespace korval
