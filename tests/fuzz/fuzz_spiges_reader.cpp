// A SpiGes file through the first steps of `korval -informat=SPIGES` (the head checked, the file
// converted into the SPG input text, the grouper input written from that), and through the
// reader read whole against read in small pieces: the two must hand out the same cases and end
// alike, or the input is a finding.
// Input: one byte, whose bits 0-1 pick the grouper version (code mapping and the Z-code rule
// follow it) and bits 2-7 the size of the pieces (1 to 64 times 16 bytes); then the file's bytes.
#include <cstdlib>

#include "engine/grouper_input.h"
#include "engine/options.h"
#include "engine/spiges_input.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/spiges/spiges_test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  // Small bounds, so that inputs of a few kilobytes reach them.
  SpigesLimits limits;
  limits.max_markup_bytes = 2048;
  limits.max_case_bytes = 8192;
  limits.max_depth = 8;
  const std::size_t piece = 16 * (1 + (data[0] >> 2));
  if (test::ReadWhole(bytes, limits) != test::ReadInPieces(bytes, piece, limits).digest) {
    std::abort();  // the pieces handed out something else than the whole file
  }

  const std::string in = fuzz::WriteScratchFile("cases.xml", bytes);
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-infile=" + in, "-informat=SPIGES", "-cw=6.0", "-threads=1",
                       fuzz::Pick(fuzz::kNormalisingGrouperOptions, data[0] & 3)});
    ConvertSpiges(*run);
    WriteGrouperInput(*run);
  });
  return 0;
}
