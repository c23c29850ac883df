/*
 * Answers a request for the usage or the version on the console, so that the caller need not open
 * a window. FindStandardRequest sorts the arguments, the writer of each answer returns the exit
 * code, and the returned bool tells the caller whether the run is already answered.
 */
#include "frontend/command_line_answer.h"

#include <string_view>

#include "common/command_line.h"
#include "common/platform.h"
#include "frontend/text_viewer.h"
#include "lookup/index_meta.h"

namespace korval {

namespace {

// Only the help and version requests are answered in this unit. -df and --screenshot are described
// here but not acted on, so their text has to be kept in step by hand with the code that takes
// them.
constexpr std::string_view kUsage =
    "usage: Korvalener [-df]\n"
    "       Korvalener --screenshot FILE [INPUT]\n"
    "       Korvalener --help | --version\n"
    "\n"
    "The window program of Korvalen: choose an input file, the cost-weight version, the\n"
    "grouper version and the language of the DRG texts, and start the engine korval beside\n"
    "it; the window shows its messages, totals and findings and opens the result, the\n"
    "findings file, the case-mix report and its workbook.\n"
    "\n"
    "  -df          also write every engine command line to korvalen.txt in the home folder\n"
    "  --screenshot FILE [INPUT]\n"
    "               save a picture of the window as it starts, or after grouping the MEDSTAT\n"
    "               file INPUT (whose run writes its files beside it), in FILE, and end\n"
    "  --help, -h   print this text\n"
    "  --version    print the version, the tables beside Korvalener, the viewers the buttons\n"
    "               start (found along PATH, never in the current folder) and the build\n";

}  // namespace

// `exit_code` is set only together with a result of true; on false it keeps the caller's value.
bool AnswerCommandLine(const std::vector<std::string>& args, int& exit_code) {
  switch (FindStandardRequest(args)) {
    case StandardRequest::kHelp:
      exit_code = WriteHelp(kUsage);
      return true;
    case StandardRequest::kVersion:
      // The tables are looked up in the program's folder, whatever the current one is; the plain
      // joining with "drg.inx" needs ProgramDir() to end in a separator. The --version entry of
      // kUsage lists what is printed here and has to change with it.
      exit_code = WriteVersion(ProgramVersionLine("Korvalener"),
                               {CostWeightVersionsLine(ProgramDir() + "drg.inx"),
                                "viewer: " + DescribeViewer(TextViewerProgram()),
                                "report viewer: " + DescribeViewer(ReportViewerProgram()),
                                "workbook viewer: " + DescribeViewer(WorkbookViewerProgram())});
      return true;
    // Each request is named and there is no default, so a compiler can warn when a new one is left
    // out.
    case StandardRequest::kNone:
      break;
  }
  return false;
}

}  // namespace korval
