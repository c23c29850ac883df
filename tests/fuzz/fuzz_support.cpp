#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/platform.h"

namespace korval::fuzz {

namespace {

// The scratch folder; removed when the process ends normally (a crash leaves it, and the fuzz
// script empties the temporary folder it gave the fuzzer).
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    pattern += "/korval-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror(pattern.c_str());
      std::abort();
    }
    path_ = pattern + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// drg.inx and dom.inx of TablesDir(), opened once.
struct SharedIndexes {
  SharedIndexes()
      : drg(ReadMPIndex_Open((TablesDir() + "drg.inx").c_str(), &why)),
        dom(ReadMPIndex_Open((TablesDir() + "dom.inx").c_str(), &why)) {
    // Without the tables the engine runs on empty lookups and most of its rules go unreached:
    // a fuzz run without them would look fine and cover little.
    if (!ReadMPIndex_IsOpen(drg) || !ReadMPIndex_IsOpen(dom)) {
      std::fprintf(stderr, "fuzz: cannot open the tables beside the fuzz program: %s\n",
                   why.c_str());
      std::abort();
    }
  }
  std::string why;
  IndexHandle drg;
  IndexHandle dom;
};

const SharedIndexes& Indexes() {
  static const SharedIndexes indexes;
  return indexes;
}

}  // namespace

const std::string& TablesDir() {
  static const std::string dir = ProgramDir();
  return dir;
}

const std::string& ScratchDir() {
  static const Scratch scratch;
  return scratch.path();
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::string path = ScratchDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr &&
                 (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  if (f != nullptr && std::fclose(f) != 0) written = false;
  if (!written) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

FuzzRun::FuzzRun() {
  const SharedIndexes& shared = Indexes();
  // A folder without index files: the run's own opens fail at once and cost nothing; the shared
  // handles take their place.
  run_ = std::make_unique<TKorvalener>(ScratchDir() + "no-tables/");
  run_->Settings.AppDir = TablesDir();
  run_->Settings.DrgIndex = shared.drg;
  run_->Settings.DomIndex = shared.dom;
}

FuzzRun::~FuzzRun() {
  // The handles are lent: the run's destructor must not close them.
  run_->Settings.DrgIndex = 0;
  run_->Settings.DomIndex = 0;
}

}  // namespace korval::fuzz
