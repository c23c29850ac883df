// A MEDSTAT case file through the first steps of `korval -informat=MS`: layout detection, the
// conversion into the SPG input text, the grouper input written from that text.
// Input: one byte that picks the grouper version (code mapping and the Z-code rule follow it),
// then the file's bytes.
#include "engine/grouper_input.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string in = fuzz::WriteScratchFile("cases.dat", fuzz::AsText(data + 1, size - 1));
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-infile=" + in, "-informat=MS", "-cw=6.0",
                       fuzz::Pick(fuzz::kNormalisingGrouperOptions, data[0])});
    DetectMedstatLayout(*run);
    ConvertMedstat(*run);
    WriteGrouperInput(*run);
  });
  return 0;
}
