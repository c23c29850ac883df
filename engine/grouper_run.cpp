#include "engine/grouper_run.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/filetool.h"
#include "common/platform.h"

namespace korval {

namespace {

constexpr std::string_view kGrouperSection = "3MGROUPER";
constexpr std::string_view kDefaultGrouperPath = "c:\\3mhis\\3M_CGS\\3M CGS CH";
constexpr std::string_view kDefaultGrouperApp = "CMExpert";
constexpr std::string_view kInputDictionary = "swissin2009.dic";
constexpr std::string_view kOutputDictionary = "swissout2009.dic";
// The grouper output must hold at least one block of this size to count as output.
constexpr std::int64_t kGrouperOutputBlock = 128;

// Grouper version texts and the code that ends the grouper's command line, compared exactly in
// this order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kGrouperVersionCodes{{
    {"1.2", "-g 03012 "},
    {"1.2b", "-g 03012 "},
    {"1.3", "-g 03013 "},
    {"1.4", "-g 03014 "},
    {"1.5", "-g 03015 "},
    {"1.6", "-g 03016 "},
    {"1.7", "-g 03017 "},
    {"1.8", "-g 03018 "},
    {"1.9", "-g 03019 "},
    {"1.10", "-g 03110 "},
    {"1.11", "-g 03111 "},
}};

const std::string_view* FindVersionCode(const std::string& version) {
  for (const auto& [text, code] : kGrouperVersionCodes)
    if (text == version) return &code;
  return nullptr;
}

[[noreturn]] void Abort(const TKorvalener& run) {
  Say(run, "Program aborted.");
  throw OrderlyStop(1);
}

}  // namespace

void RunGrouper(TKorvalener& run) {
  const std::string ini = run.AppDir + "korval.ini";
  const std::string path = ReadProfileString(ini, std::string(kGrouperSection), "Path",
                                             std::string(kDefaultGrouperPath));
  const std::string app = ReadProfileString(ini, std::string(kGrouperSection), "AppName",
                                            std::string(kDefaultGrouperApp));

  // The grouper folder text begins with the double quote that opens the program's name and ends
  // with a folder separator.
  std::string folder = path;
  if (folder.empty() || folder.front() != '"') folder.insert(folder.begin(), '"');
  if (folder.back() != '/' && folder.back() != '\\') folder.push_back(kPathSeparator);

  // The dictionaries sit in the grouper folder or, in an installation, in common/config/ below
  // it. Only the input dictionary is looked for.
  std::string dictionaries = folder;
  if (!FileExists(folder.substr(1) + std::string(kInputDictionary))) {
    dictionaries.append("common").push_back(kPathSeparator);
    dictionaries.append("config").push_back(kPathSeparator);
  }

  std::string cmd = folder;
  cmd.append(app).append("\" ");
  cmd.append("-i \"").append(run.GrouperInputFileName).append("\" ");
  cmd.append("-u \"").append(run.GrouperOutputFileName).append("\" ");
  cmd.append("-it ").append(dictionaries).append(kInputDictionary).append("\" ");
  cmd.append("-ut ").append(dictionaries).append(kOutputDictionary).append("\" ");
  cmd.append("-e ");

  const std::string_view* code = FindVersionCode(run.GrouperVersion);
  if (code == nullptr) {
    Say(run, "Unknown Grouperversion: ", run.GrouperVersion);
    Abort(run);
  }
  cmd.append(*code);

  // A double quote inside a file name or the program name would cut the command line into other
  // arguments than the ones meant (an extra option for the grouper). Such a line is not run.
  const std::vector<std::string> expected{
      folder.substr(1) + app,         "-i",  run.GrouperInputFileName,
      "-u",                           run.GrouperOutputFileName,
      "-it",                          dictionaries.substr(1) + std::string(kInputDictionary),
      "-ut",                          dictionaries.substr(1) + std::string(kOutputDictionary),
      "-e",                           "-g",
      std::string(code->substr(3, code->size() - 4))};
  if (SplitCommandLine(cmd) != expected) {
    Say(run, "calling: ", cmd);
    Say(run, "The grouper command line does not split into its arguments (a double quote in a "
             "file name or in korval.ini?); the grouper is not started.");
    Abort(run);
  }

  Say(run, "calling: ", cmd);
  Say(run, "");

  // An output file left by an earlier run must not pass as this run's output when the grouper
  // writes none.
  DeleteFileQuietly(run.GrouperOutputFileName);

  if (!RunProcess(cmd, run.Verbose, kInfiniteWait)) {
    Say(run, "");
    Say(run, "");
    Say(run, "Error calling the grouper!");
    Abort(run);
  }
  Say(run, "");
  Say(run, "");

  const std::int64_t size = FileSizeOf(run.GrouperOutputFileName);
  if (size < 0) throw FileError(run.GrouperOutputFileName, "Can not open the grouper output file");
  if (size / kGrouperOutputBlock == 0) Abort(run);
}

}  // namespace korval
