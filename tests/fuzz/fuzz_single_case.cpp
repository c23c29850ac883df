// A single case line given with "-indata" to `korval -informat=DRG2007` or `DRG2009`: the line
// read into the case record and one grouper input record written per rotation of its diagnoses.
// Input: one byte that picks the layout (bit 0: DRG2007 with 30 diagnoses and 30 procedures, or
// DRG2009 with 51 and 100) and the versions (the other bits: a grouper version, or "-auto", which
// takes them from auto.txt by the discharge date); then the line. A command-line argument ends
// at its first NUL byte, so the line does too.
#include <iterator>

#include "engine/options.h"
#include "engine/single_case.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Layout {
  const char* format;
  int diagnoses;
  int procedures;
};
constexpr Layout kLayouts[] = {{"DRG2007", 30, 30}, {"DRG2009", 51, 100}};
// The versions: one of the normalising grouper versions, or "-auto" (the fourth choice).
std::string VersionOption(std::uint8_t selector) {
  constexpr std::size_t kChoices = std::size(korval::fuzz::kNormalisingGrouperOptions) + 1;
  if (selector % kChoices == kChoices - 1) return "-auto";
  return korval::fuzz::Pick(korval::fuzz::kNormalisingGrouperOptions,
                            static_cast<std::uint8_t>(selector % kChoices));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  std::string_view line = fuzz::AsText(data + 1, size - 1);
  line = line.substr(0, line.find('\0'));
  const Layout& layout = fuzz::Pick(kLayouts, data[0]);
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadOptions(*run, {"-indata=" + std::string(line), std::string("-informat=") + layout.format,
                       "-outfile=" + fuzz::ScratchDir() + "case_drg.txt", "-cw=6.0",
                       VersionOption(static_cast<std::uint8_t>(data[0] >> 1))});
    run->Case.Language = 'D';  // as the pipeline of the single-case formats sets it
    WriteRotatedGrouperInput(*run, layout.diagnoses, layout.procedures);
  });
  return 0;
}
