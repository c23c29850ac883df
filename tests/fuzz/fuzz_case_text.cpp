// An SPG input text through `korval -informat=DRG`: the grouper input written from the whole
// text, then, as in the result loop, every line read back into the case record and written out
// as the case fields of a result line.
// Input: one byte that picks the grouper version (code mapping and the Z-code rule follow it),
// then the text's bytes.
#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/grouper_input.h"
#include "engine/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string in = fuzz::WriteScratchFile("cases.spi", fuzz::AsText(data + 1, size - 1));
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-infile=" + in, "-informat=DRG", "-cw=6.0",
                       fuzz::Pick(fuzz::kNormalisingGrouperOptions, data[0])});
    WriteGrouperInput(*run);

    LineReader text;
    TextWriter out;
    if (!text.Open(run->Settings.CaseTextFileName) || !out.Create(run->Settings.OutFileName)) {
      return;
    }
    do {
      ReadCaseLine(run->Settings, text.ReadLine(), run->Case);
      WriteCaseFields(run->Case.CaseRecord, out);
      out.LineEnd();
    } while (!text.AtEnd());
    out.Close();
  });
  return 0;
}
