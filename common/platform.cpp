// The part of the platform unit that is the same on every system.
#include "common/platform.h"

namespace korval {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSeparator(std::string dir) {
  if (dir.empty() || !IsPathSeparator(dir.back())) dir.push_back(kPathSeparator);
  return dir;
}

}  // namespace korval
