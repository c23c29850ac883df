#include "engine/grouper_run.h"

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

[[noreturn]] void Abort(const TKorvalener& run, std::string reason) {
  Say(run, "Program aborted.");
  throw OrderlyStop(1, std::move(reason));
}

// The grouper's command line: the program, the two files, the two dictionaries and the code of the
// grouper version, each quoted or followed by a blank as the grouper takes them.
std::string GrouperCommandLine(const RunSettings& s, const GrouperPlace& place,
                               std::string_view code) {
  std::string cmd = place.folder;
  cmd.append(place.app).append("\" ");
  cmd.append("-i \"").append(s.GrouperInputFileName).append("\" ");
  cmd.append("-u \"").append(s.GrouperOutputFileName).append("\" ");
  cmd.append("-it ").append(place.dictionaries).append(kInputDictionary).append("\" ");
  cmd.append("-ut ").append(place.dictionaries).append(kOutputDictionary).append("\" ");
  cmd.append("-e ");
  cmd.append(code);
  return cmd;
}

// A double quote inside a file name or the program name would cut the command line into other
// arguments than the ones meant (an extra option for the grouper). Such a line is not run.
void CheckArguments(const TKorvalener& run, const std::string& cmd, const GrouperPlace& place,
                    std::string_view code) {
  const RunSettings& s = run.Settings;
  const std::vector<std::string> expected{place.Program(),
                                          "-i",
                                          s.GrouperInputFileName,
                                          "-u",
                                          s.GrouperOutputFileName,
                                          "-it",
                                          place.InputDictionary(),
                                          "-ut",
                                          place.OutputDictionary(),
                                          "-e",
                                          "-g",
                                          std::string(code.substr(3, code.size() - 4))};
  if (SplitCommandLine(cmd) == expected) return;
  static constexpr std::string_view kNotSplit =
      "The grouper command line does not split into its arguments (a double quote in a file "
      "name or in korval.ini?); the grouper is not started.";
  Say(run, "calling: ", cmd);
  Say(run, kNotSplit);
  Abort(run, std::string(kNotSplit) + " Command line: " + cmd);
}

// The grouper's output must hold at least one block; a grouper that ended on a failure but left
// output is named, and the run goes on.
void CheckGrouperOutput(const TKorvalener& run, const ProcessEnd& end) {
  const std::string& gro = run.Settings.GrouperOutputFileName;
  std::string how_it_ended = !end.exited
                                 ? "it was ended by signal " + std::to_string(end.signal)
                                 : "it ended with exit code " + std::to_string(end.exit_code);
  const std::int64_t size = FileSizeOf(gro);
  if (size < 0) {
    throw FileError(gro, "Can not open the grouper output file (" + how_it_ended + ")");
  }
  if (size / kGrouperOutputBlock == 0) {
    Abort(run, "the grouper left no output in " + gro + " (" + std::to_string(size) + " bytes; " +
                   how_it_ended + ")");
  }
  if (!end.exited || end.exit_code != 0) {
    Warn("the grouper left output but " + how_it_ended + ": " + gro);
  }
}

}  // namespace

std::string GrouperPlace::InputDictionary() const {
  return dictionaries.substr(1) + std::string(kInputDictionary);
}

std::string GrouperPlace::OutputDictionary() const {
  return dictionaries.substr(1) + std::string(kOutputDictionary);
}

GrouperPlace LocateGrouper(const RunSettings& settings) {
  const std::string ini = SettingsPath(settings, "korval.ini");
  GrouperPlace place;
  place.folder = ReadProfileString(ini, std::string(kGrouperSection), "Path",
                                   std::string(kDefaultGrouperPath));
  // An installed copy runs in the user's folder: a relative grouper folder belongs to the
  // installation and is taken from the program folder ("." is the program folder itself).
  if (!settings.SettingsDir.empty() && IsRelativePath(place.folder)) {
    place.folder = place.folder == "." ? settings.AppDir : settings.AppDir + place.folder;
  }
  place.app = ReadProfileString(ini, std::string(kGrouperSection), "AppName",
                                std::string(kDefaultGrouperApp));

  // The grouper folder text begins with the double quote that opens the program's name and ends
  // with a folder separator.
  std::string& folder = place.folder;
  if (folder.empty() || folder.front() != '"') folder.insert(folder.begin(), '"');
  if (folder.back() != '/' && folder.back() != '\\') folder.push_back(kPathSeparator);

  // The dictionaries sit in the grouper folder or, in an installation, in common/config/ below
  // it. Only the input dictionary is looked for.
  place.dictionaries = folder;
  if (!FileExists(folder.substr(1) + std::string(kInputDictionary))) {
    place.dictionaries.append("common").push_back(kPathSeparator);
    place.dictionaries.append("config").push_back(kPathSeparator);
  }
  return place;
}

void RunGrouper(TKorvalener& run) {
  const RunSettings& s = run.Settings;
  const GrouperVersionValue& version = run.Case.Versions.GrouperVersion;
  const GrouperPlace place = LocateGrouper(s);
  const std::string_view code = version.code();
  if (code.empty()) {
    Say(run, "Unknown Grouperversion: ", version.text());
    Abort(run, (s.AutoMode ? "no grouper version \"" : "unknown grouper version \"") +
                   version.text() +
                   (s.AutoMode ? "\" for the case in auto.txt" : "\" (-grouper=)") +
                   "; known versions: " + KnownGrouperVersions());
  }
  const std::string cmd = GrouperCommandLine(s, place, code);
  CheckArguments(run, cmd, place, code);

  Say(run, "calling: ", cmd);
  Say(run, "");

  // An output file left by an earlier run must not pass as this run's output when the grouper
  // writes none.
  DeleteFileQuietly(s.GrouperOutputFileName);

  const ProcessEnd end = RunProcess(cmd, s.Verbose);
  if (!end.started) {
    Say(run, "");
    Say(run, "");
    Say(run, "Error calling the grouper!");
    Abort(run, "the grouper could not be started: " + place.Program() +
                   " (set Path and AppName of [3MGROUPER] in " + SettingsPath(s, "korval.ini") +
                   ")");
  }
  Say(run, "");
  Say(run, "");
  CheckGrouperOutput(run, end);
}

}  // namespace korval
