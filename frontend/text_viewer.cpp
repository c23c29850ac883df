// The part of the viewers that is the same on every system: how the program is found.
#include "frontend/text_viewer.h"

#include "common/platform.h"

namespace korval {

namespace {

// The program that a start of `program` runs, or `program` itself when it is found nowhere (the
// start then fails and the window names it).
std::string Found(const std::string& program) {
  const std::string found = ResolveProgram(program);
  return found.empty() ? program : found;
}

}  // namespace

std::vector<std::string> TextViewerCommand(const std::string& file) {
  return {Found(TextViewerProgram()), file};
}

std::vector<std::string> ReportViewerCommand(const std::string& file) {
  return {Found(ReportViewerProgram()), file};
}

std::vector<std::string> WorkbookViewerCommand(const std::string& file) {
  return {Found(WorkbookViewerProgram()), file};
}

std::string DescribeViewer(const std::string& program) {
  const std::string found = ResolveProgram(program);
  return found.empty() ? program + " (not found on PATH)" : found;
}

}  // namespace korval
