// The desktop's text viewer, in which the window shows the input file and the result file.
// `text_viewer_posix.cpp` implements it for Linux, `text_viewer_win32.cpp` for Windows; the build
// picks one.
#pragma once

#include <string>
#include <vector>

namespace korval {

// The environment variable that names another viewer program.
inline constexpr char kViewerVariable[] = "KORVALENER_VIEWER";

// The program that shows text files: the one named by KORVALENER_VIEWER when it is set and not
// empty, else the desktop's opener; as named, before it is looked up.
std::string TextViewerProgram();
// The program that shows the HTML report in the desktop's browser, as named.
std::string ReportViewerProgram();
// The program that opens the workbook in the desktop's spreadsheet program, as named.
std::string WorkbookViewerProgram();

// The argument vector that shows `file`: the text viewer program as ResolveProgram finds it (a
// bare name along PATH only, never in the current folder, which may be a folder of received
// files), or as named when it is found nowhere; the file is one argument, whatever it holds.
std::vector<std::string> TextViewerCommand(const std::string& file);
// The argument vector that shows the HTML report `file`, found the same way.
std::vector<std::string> ReportViewerCommand(const std::string& file);

// The argument vector that opens the workbook `file` in the desktop's spreadsheet program, found
// the same way.
std::vector<std::string> WorkbookViewerCommand(const std::string& file);

// "PROGRAM", found as the view buttons find it: its full path, or the name and that it is not
// found; for the window's --version.
std::string DescribeViewer(const std::string& program);

}  // namespace korval
