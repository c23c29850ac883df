/*
 * Opens the two index files when the run object is built, closes both when it is destroyed, and
 * writes console lines while Verbose is on.
 */
#include "engine/korvalener.h"

#include <cstdio>
#include <string>

namespace korval {

// app_dir must end in a path separator, as the file names are appended to it directly.
TKorvalener::TKorvalener(std::string app_dir) : AppDir(std::move(app_dir)) {
  std::string drg = AppDir + "drg.inx";
  std::string dom = AppDir + "dom.inx";
  // A path travels in a 1024-byte buffer: longer paths cannot be opened.
  DrgIndex = drg.size() < 1024 ? ReadMPIndex_Open(drg.c_str()) : ReadMPIndex_Open("");
  DomIndex = dom.size() < 1024 ? ReadMPIndex_Open(dom.c_str()) : ReadMPIndex_Open("");
}

TKorvalener::~TKorvalener() {
  ReadMPIndex_Close(DrgIndex);
  ReadMPIndex_Close(DomIndex);
}

void Say(const TKorvalener& run, std::string_view line) {
  if (!run.Verbose) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

// Puts nothing between a and b, so a wanted space belongs in one of them.
void Say(const TKorvalener& run, std::string_view a, std::string_view b) {
  if (!run.Verbose) return;
  std::fwrite(a.data(), 1, a.size(), stdout);
  std::fwrite(b.data(), 1, b.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
}

}  // namespace korval
