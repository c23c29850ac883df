// Where a copy of the programs keeps its files, and where relative file names are taken from.
//
// Two layouts exist. The portable folder (build/bin, the unpacked Windows zip) holds the programs
// with their tables and settings; the engine takes relative names from that folder, as the window
// program that starts it expects. An installed copy has its programs and tables in
// PREFIX/lib/korvalen/ and links to the programs in PREFIX/bin/; a user starts it from a folder of
// their own, so relative names are taken from the current folder, and the settings (korval.ini,
// auto.txt) are read from PREFIX/etc/korvalen/ (/etc/korvalen/ for PREFIX /usr) before the program
// folder.
#pragma once

#include <string>
#include <string_view>

namespace korval {

// The programs of an installation, which sit in one folder with the index files (an output of one
// of them must never replace another).
inline constexpr std::string_view kInstalledPrograms[] = {
    "korval", "Korvalener", "inxtool", "tabgrouper", "korvalreport", "korvalcheck", "medstat_gen"};

struct ProgramLayout {
  std::string program_dir;   // the program's folder, ending in a folder separator
  bool installed = false;    // PREFIX/lib/korvalen/ with the program's link in PREFIX/bin/
  std::string settings_dir;  // installed: PREFIX/etc/korvalen/; portable: empty
};

// The layout of the copy whose program file `program` (a file name) sits in `program_dir`
// (ending in a folder separator): installed when the folder is PREFIX/lib/korvalen/ and
// PREFIX/bin/`program` leads to the same file.
ProgramLayout FindProgramLayout(const std::string& program_dir, std::string_view program);

// The layout of the running program.
ProgramLayout ThisProgramLayout();

// The settings folder of an installation under `prefix` (no separator at its end):
// /etc/korvalen/ for /usr, as Debian keeps settings; else PREFIX/etc/korvalen/.
std::string SettingsFolderOf(const std::string& prefix);

// The settings file `name`: in `settings_dir` when that is not empty and holds the file, else in
// `program_dir`.
std::string SettingsFile(const std::string& settings_dir, const std::string& program_dir,
                         std::string_view name);

// One line for --help: which folder relative file names are taken from in this copy.
std::string RelativeNamesRule(const ProgramLayout& layout);

}  // namespace korval
