// inxtool: builds, queries and dumps index files.
#pragma once

namespace korval {

// Runs inxtool with `argc`/`argv` as given to main; returns the exit code.
int InxtoolMain(int argc, char** argv);

}  // namespace korval
