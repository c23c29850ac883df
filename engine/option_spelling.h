// Arguments that are evidently a known option spelt wrong: its name with the value glued on ("="
// forgotten), or a name a letter or two away from a known one. Such a run would go on without the
// option (the argument is ignored), so the engine stops and says what was meant instead.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace korval {

// The correction for `arg` when it is one of the known option `names` spelt wrong, e.g. "-cw=6.0"
// for "-cw6.0" and "-language=F" for "-langauge=F"; empty when it is not. `flag` is the one
// option written without a value ("-auto"): "-auto=1" gives "-auto". An argument that is exactly
// a known name, without "=", is no misspelling (it is ignored, as any argument without "=").
//   - Without "=": a known name followed by more characters is that name with its value glued on.
//   - With "=": a name within two letters of a known name (one letter for a name of three
//     characters or fewer; letter case not counted) is that name, two known names equally near
//     both offered; failing that, a name that begins with a known name and goes on is that name
//     with its value glued on ("-indataA|B=C").
std::string CorrectedOption(std::string_view arg, std::span<const std::string_view> names,
                            std::string_view flag);

// Letters to change, insert, delete or swap (two neighbours) to turn `a` into `b`, letter case not
// counted.
int SpellingDistance(std::string_view a, std::string_view b);

}  // namespace korval
