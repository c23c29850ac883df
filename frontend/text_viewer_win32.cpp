// Windows: Notepad shows the file (or the program named in KORVALENER_VIEWER), Explorer hands the
// HTML report to the browser that is chosen for .html files and the workbook to the program chosen
// for .xlsx files; the file is one argument of a
// program started directly, never a verb handed to the shell.
#include <cstdlib>

#include "frontend/text_viewer.h"

namespace korval {

std::string TextViewerProgram() {
  const char* viewer = std::getenv(kViewerVariable);
  return viewer != nullptr && *viewer != '\0' ? viewer : "notepad.exe";
}

std::string ReportViewerProgram() { return "explorer.exe"; }

std::string WorkbookViewerProgram() { return "explorer.exe"; }

}  // namespace korval
