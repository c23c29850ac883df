// The command-line splitter that turns the grouper's command line (and the window program's
// engine command line) into the argument vector of the child program.
// Input: the command line's bytes.
#include "common/filetool.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korval::SplitCommandLine(korval::fuzz::AsText(data, size));
  return 0;
}
