// The desktop's text viewer, in which the window shows the input file and the result file.
// `text_viewer_posix.cpp` implements it for Linux, `text_viewer_win32.cpp` for Windows; the build
// picks one.
#pragma once

#include <string>
#include <vector>

namespace korval {

// The environment variable that names another viewer program.
inline constexpr char kViewerVariable[] = "KORVALENER_VIEWER";

// The argument vector that shows `file`: the program named by KORVALENER_VIEWER when it is set
// and not empty, else the desktop's opener; the file is one argument, whatever it holds.
std::vector<std::string> TextViewerCommand(const std::string& file);

// The argument vector that shows the HTML report `file` in the desktop's browser.
std::vector<std::string> ReportViewerCommand(const std::string& file);

// The argument vector that opens the workbook `file` in the desktop's spreadsheet program.
std::vector<std::string> WorkbookViewerCommand(const std::string& file);

}  // namespace korval
