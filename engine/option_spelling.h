// Arguments that are evidently a known option spelt wrong: its name with the value glued on ("="
// forgotten), its name and its value written as two arguments ("-cw 6.0"), or a name a letter or
// two away from a known one. Such a run would go on without the option (the argument is ignored),
// so the engine stops and says what was meant instead.
#pragma once

#include <cstddef>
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

// The correction when the argument `args[at]` is a known option's name written alone (or spelt a
// letter or two off, as above) and the argument after it is its value, e.g. "-cw=6.0" for "-cw"
// "6.0" and for "-cw" "=" "6.0"; empty when it is not. A name at the end of the arguments, or
// followed by an argument that is no value, is no such option (it is ignored).
std::string JoinedOption(std::span<const std::string> args, std::size_t at,
                         std::span<const std::string_view> names, std::string_view flag);

// Whether `arg`, following an option's name, is a value rather than an argument of its own: not
// when it is empty, the flag, a known option with or without its value ("-informat=MS",
// "-no3m"), a misspelt one (CorrectedOption), or a word written like an option ("-x=1", "-df",
// "--help"). A file name, a version, "-", a negative number and case data beginning with "-"
// ("-C1|B|1|...", a "|" in its name) are values.
bool IsValueArgument(std::string_view arg, std::span<const std::string_view> names,
                     std::string_view flag);

// Letters to change, insert, delete or swap (two neighbours) to turn `a` into `b`, letter case not
// counted.
int SpellingDistance(std::string_view a, std::string_view b);

}  // namespace korval
