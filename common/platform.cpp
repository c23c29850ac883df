// The part of the platform unit that is the same on every system.
#include "common/platform.h"

namespace korval {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSeparator(std::string dir) {
  if (dir.empty() || !IsPathSeparator(dir.back())) dir.push_back(kPathSeparator);
  return dir;
}

void AppendChildOutput(std::string& collected, std::string_view chunk) {
  collected.append(chunk);
  // Cut back only when twice the limit is passed, so that a flood costs one move per megabyte.
  if (collected.size() <= 2 * kMaxChildOutput) return;
  constexpr std::size_t kHead = kMaxChildOutput / 2;
  constexpr std::string_view kCut = "\n[...]\n";
  const std::size_t keep = kMaxChildOutput - kHead - kCut.size();
  std::size_t from = collected.size() - keep;
  const std::size_t line = collected.find('\n', from);
  if (line != std::string::npos) from = line + 1;
  collected.replace(kHead, from - kHead, kCut);
}

}  // namespace korval
