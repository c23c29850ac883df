// A `korval.ini` as the engine reads it before it starts the grouper: the grouper folder and the
// program name from section [3MGROUPER], each with its default.
// Input: the file's bytes.
#include "common/platform.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  const std::string ini = fuzz::WriteScratchFile("korval.ini", fuzz::AsText(data, size));
  ReadProfileString(ini, "3MGROUPER", "Path", "c:\\3mhis\\3M_CGS\\3M CGS CH");
  ReadProfileString(ini, "3MGROUPER", "AppName", "CMExpert");
  return 0;
}
