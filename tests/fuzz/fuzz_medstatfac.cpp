// A MEDSTATFAC input file through `korval -informat=MEDSTATFAC`: its first line (a DRG, the stay
// and a date) completed by cost-weight version and written as a short result line.
// Input: one byte that picks the cost-weight version (or "-auto", which takes it from auto.txt
// by the date), then the file's bytes.
#include "engine/options.h"
#include "engine/result_loop.h"
#include "engine/single_case.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every cost-weight rule, the legacy version name "3_1" and a version without a rule.
constexpr const char* kVersionOptions[] = {"-cw=3_1", "-cw=3.1", "-cw=4.1", "-cw=5.1",
                                           "-cw=6.0", "-cw=6.1", "-auto"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string in = fuzz::WriteScratchFile("fac.txt", fuzz::AsText(data + 1, size - 1));
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-infile=" + in, "-informat=MEDSTATFAC", "-grouper=1.11",
                       fuzz::Pick(kVersionOptions, data[0])});
    run->Case.Language = 'D';  // as the MEDSTATFAC pipeline sets it
    CompleteGivenDrg(*run, ReadSingleCaseLine(*run));
  });
  return 0;
}
