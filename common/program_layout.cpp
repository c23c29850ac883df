/*
 * Works out from a program's folder and file name whether the copy is installed or portable, and
 * from that where its settings are looked for. ThisProgramLayout splits the running program's path
 * into those two parts and FindProgramLayout judges them; RelativeNamesRule puts the result into
 * words.
 */
#include "common/program_layout.h"

#include <filesystem>
#include <system_error>

#include "common/platform.h"

namespace korval {

namespace {

// The program folder of an installed copy ends so; the links are in PREFIX/bin/.
constexpr std::string_view kInstalledFolder = "/lib/korvalen/";
constexpr std::string_view kLinkFolder = "/bin/";
constexpr std::string_view kDebianPrefix = "/usr";
constexpr std::string_view kDebianSettings = "/etc/korvalen/";
constexpr std::string_view kSettingsBelowPrefix = "/etc/korvalen/";

// Links are followed, so a link and its target count as one file. A missing name gives false, not
// an exception.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

ProgramLayout FindProgramLayout(const std::string& program_dir, std::string_view program) {
  ProgramLayout layout;
  layout.program_dir = program_dir;
  // "/usr/lib/korvalen/" with "korval" gives the prefix "/usr" and the link "/usr/bin/korval". A
  // folder written with backslashes never matches and stays portable.
  if (!program_dir.ends_with(kInstalledFolder) || program.empty()) return layout;
  const std::string prefix = program_dir.substr(0, program_dir.size() - kInstalledFolder.size());
  std::string link = prefix;
  link.append(kLinkFolder).append(program);
  std::string real = program_dir;
  real.append(program);
  if (!SameFile(link, real)) return layout;
  layout.installed = true;
  layout.settings_dir = SettingsFolderOf(prefix);
  return layout;
}

ProgramLayout ThisProgramLayout() {
  const std::string path = ProgramPath();
  const std::string dir = ProgramDir();
  std::string_view name = path;
  // When the path is empty the name stays empty too, which FindProgramLayout takes as portable.
  if (name.size() > dir.size() && name.starts_with(dir)) name.remove_prefix(dir.size());
  return FindProgramLayout(dir, name);
}

std::string SettingsFolderOf(const std::string& prefix) {
  // Only the exact prefix counts: "/usr/local" gives "/usr/local/etc/korvalen/".
  if (prefix == kDebianPrefix) return std::string(kDebianSettings);
  std::string folder = prefix;
  folder.append(kSettingsBelowPrefix);
  return folder;
}

std::string SettingsFile(const std::string& settings_dir, const std::string& program_dir,
                         std::string_view name) {
  if (!settings_dir.empty()) {
    std::string path = settings_dir;
    path.append(name);
    if (FileExists(path)) return path;
  }
  // This path is returned unchecked, so the caller must cope with a file that does not exist.
  std::string path = program_dir;
  path.append(name);
  return path;
}

std::string RelativeNamesRule(const ProgramLayout& layout) {
  if (layout.installed) {
    return "This copy is installed (" + layout.program_dir +
           "): relative file names are taken from the current folder; settings are read from " +
           layout.settings_dir + " before the program folder.";
  }
  return "This copy is a portable folder (" + layout.program_dir +
         "): relative file names are taken from the program folder.";
}

}  // namespace korval
