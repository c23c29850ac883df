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
  const std::string_view value = arg.substr(eq + 1);
  int nearest = 3;
  std::string offer;
  auto consider = [&](std::string_view known, std::string spelt) {
    const int d = SpellingDistance(name, known);
    if (d > Tolerance(known) || d > nearest) return;
    if (d < nearest) {
      nearest = d;
      offer = std::move(spelt);
    } else {
      offer.append(" or ").append(spelt);
    }
  };
  for (std::string_view known : names)
    consider(known, std::string(known).append("=").append(value));
  consider(flag, std::string(flag));
  if (offer.empty()) offer = glued();
  return offer;
}

}  // namespace korval
