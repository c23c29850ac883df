/*
 * Returns exit code 2 for any arguments, without reading them.
 */
#include "lookup/inxtool.h"

namespace korval {
int InxtoolMain(int, char**) { return 2; }
}  // namespace korval
