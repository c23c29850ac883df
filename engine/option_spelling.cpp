#include "engine/option_spelling.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korval {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How far a name may be from a known one: two letters, one for the shortest names ("-cw"), where
// two letters would reach almost any short name.
int Tolerance(std::string_view known) { return known.size() <= 3 ? 1 : 2; }

// The known name that `text` begins with and goes on after (the longest of them), or empty.
std::string_view GluedName(std::string_view text, std::span<const std::string_view> names) {
  std::string_view best;
  for (std::string_view name : names) {
    if (text.size() > name.size() && text.starts_with(name) && name.size() > best.size()) {
      best = name;
    }
  }
  return best;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The known names nearest to a name, within their tolerance: all of them at the least distance,
// in the order they were considered.
struct Nearest {
  int distance = 3;
  std::vector<std::string_view> names;
};

void Consider(Nearest& nearest, std::string_view name, std::string_view known) {
  if (known.empty()) return;
  const int d = SpellingDistance(name, known);
  if (d > Tolerance(known) || d > nearest.distance) return;
  if (d < nearest.distance) {
    nearest.distance = d;
    nearest.names.clear();
  }
  nearest.names.push_back(known);
}

// The nearest names written with `value` ("-cw=6.0"), the flag alone, joined by " or ".
std::string Offer(const Nearest& nearest, std::string_view value, std::string_view flag) {
  std::string offer;
  for (std::string_view known : nearest.names) {
    if (!offer.empty()) offer.append(" or ");
    offer.append(known);
    if (known != flag) offer.append("=").append(value);
  }
  return offer;
}

}  // namespace

int SpellingDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: the edit distance with swaps of two neighbouring letters.
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<int> before(m + 1), row(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      int d = std::min({row[j] + 1, current[j - 1] + 1, row[j - 1] + change});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = d;
    }
    before.swap(row);
    row.swap(current);
  }
  return row[m];
}

std::string CorrectedOption(std::string_view arg, std::span<const std::string_view> names,
                            std::string_view flag) {
  const std::size_t eq = arg.find('=');
  const std::string_view name = eq == std::string_view::npos ? arg : arg.substr(0, eq);
  auto glued = [&]() -> std::string {
    const std::string_view known = GluedName(name, names);
    if (known.empty()) return {};
    return std::string(known).append("=").append(arg.substr(known.size()));
  };
  if (eq == std::string_view::npos) return glued();
  if (name.empty()) return {};
  Nearest nearest;
  for (std::string_view known : names) Consider(nearest, name, known);
  Consider(nearest, name, flag);
  std::string offer = Offer(nearest, arg.substr(eq + 1), flag);
  if (offer.empty()) offer = glued();
  return offer;
}

std::string JoinedOption(std::span<const std::string> args, std::size_t at,
                         std::span<const std::string_view> names, std::string_view flag) {
  const std::string_view bare = args[at];
  if (bare.find('=') != std::string_view::npos || at + 1 >= args.size()) return {};
  std::string_view value = args[at + 1];
  // "-cw = 6.0" and "-cw =6.0": the "=" written apart.
  if (value == "=" && at + 2 < args.size() && IsValueArgument(args[at + 2], names, flag)) {
    value = args[at + 2];
  } else if (!IsValueArgument(value, names, flag)) {
    return {};
  } else if (value.starts_with('=')) {
    value.remove_prefix(1);
  }
  Nearest nearest;
  for (std::string_view known : names) Consider(nearest, bare, known);
  return Offer(nearest, value, {});
}

bool IsValueArgument(std::string_view arg, std::span<const std::string_view> names,
                     std::string_view flag) {
  if (arg.empty() || arg == flag) return false;
  const std::string_view name = arg.substr(0, arg.find('='));
  if (std::find(names.begin(), names.end(), name) != names.end()) return false;
  if (!CorrectedOption(arg, names, flag).empty()) return false;
  // A word written like an option ("-x=1", "-df", "--help"); a "|" in it makes it case data.
  const bool option_like = arg.size() >= 2 && arg[0] == '-' &&
                           (IsLetter(arg[1]) || arg[1] == '-') &&
                           name.find('|') == std::string_view::npos;
  return !option_like;
}

}  // namespace korval
