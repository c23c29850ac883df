// Running the outside DRG grouper on the grouper input file.
#pragma once

#include <string>

#include "engine/run_object.h"

namespace korval {

// The grouper's place as korval.ini names it (section "3MGROUPER", keys "Path" and "AppName").
struct GrouperPlace {
  // The folder text that begins the command line: an opening double quote, the folder, a
  // folder separator.
  std::string folder;
  // The same for the folder of the two dictionaries: the grouper folder or common/config/ in it.
  std::string dictionaries;
  std::string app;

  std::string Program() const { return folder.substr(1) + app; }
  std::string InputDictionary() const;
  std::string OutputDictionary() const;
};

// Reads the run's korval.ini (SettingsPath) and finds the dictionaries' folder.
GrouperPlace LocateGrouper(const RunSettings& settings);

// Builds the grouper's command line from korval.ini and the grouper version in force (for the
// single-case formats in automatic mode, the one chosen for their case), starts the grouper,
// waits for it and checks that it left output. Throws OrderlyStop(1) with its reason after its
// console messages when it cannot.
void RunGrouper(TKorvalener& run);

}  // namespace korval
