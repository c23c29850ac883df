// Linux: xdg-open hands the file to the viewer the desktop has chosen for its kind.
#include <cstdlib>

#include "frontend/text_viewer.h"

namespace korval {

std::vector<std::string> TextViewerCommand(const std::string& file) {
  const char* viewer = std::getenv(kViewerVariable);
  return {viewer != nullptr && *viewer != '\0' ? viewer : "xdg-open", file};
}

std::vector<std::string> ReportViewerCommand(const std::string& file) { return {"xdg-open", file}; }

std::vector<std::string> WorkbookViewerCommand(const std::string& file) {
  return {"xdg-open", file};
}

}  // namespace korval
