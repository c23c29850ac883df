// Linux: xdg-open hands the file to the viewer the desktop has chosen for its kind.
#include <cstdlib>

#include "frontend/text_viewer.h"

namespace korval {

std::string TextViewerProgram() {
  const char* viewer = std::getenv(kViewerVariable);
  return viewer != nullptr && *viewer != '\0' ? viewer : "xdg-open";
}

std::string ReportViewerProgram() { return "xdg-open"; }

std::string WorkbookViewerProgram() { return "xdg-open"; }

}  // namespace korval
