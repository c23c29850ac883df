// An `auto.txt` version table as `korval -auto` reads it, then the row choice for discharge
// dates of several years, as every case of an automatic run makes it.
// Input: the file's bytes.
#include "engine/options.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Dates before, inside and after the years of the bundled table, one that does not convert and
// an empty one.
constexpr std::string_view kDates[] = {"20061231", "20090615", "201103010800",
                                       "99991231", "2O11",     ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  const std::string path = fuzz::WriteScratchFile("auto.txt", fuzz::AsText(data, size));
  fuzz::FuzzRun run;
  fuzz::CatchDesignedErrors([&] {
    ReadVersionTable(*run, path);
    for (std::string_view date : kDates) SelectVersionRow(run->Settings, date, run->Case.Versions);
  });
  return 0;
}
