// The engine's command line and configuration: options, derived file names, the required-option
// checks, `auto.txt` and the choice of versions per case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/run_object.h"

namespace korval {

// Reads the arguments (without the program name) into the run's settings, derives the file
// names, checks the required options and deletes the old result file; in automatic mode reads
// `auto.txt`. The run's own case work then starts with the settings' versions and language.
// Throws OrderlyStop(1) after its message when an option is missing; a bad "-timeout" or
// "-language" value or a bad `auto.txt` throws ConvertError or FileError.
void ReadOptions(TKorvalener& run, const std::vector<std::string>& args);

// Applies the first version-table row of `settings` whose last year reaches the year in the first
// four characters of `date` (9999 when they do not convert) to `versions`: its three versions (all
// three empty when no row reaches the year), RunModeVersion "1.1", the grouper flags and rules.
void SelectVersionRow(const RunSettings& settings, std::string_view date, VersionSet& versions);

// Names a cost-weight version that the run took without being told: on standard error (a
// warning) and as a finding about the whole run. Outside automatic mode, when no "-cw" named one
// (the oldest catalogue, "3_1", stood in); in automatic mode, when no version-table row was
// applied (MS and DRG choose no versions per case, nor does an empty DRG2007 or DRG2009 case
// line). Run at the end of the pipeline, with the versions the cases were completed with.
void NoteVersionsUsed(TKorvalener& run);

// Reads the version table file into the run's settings; throws FileError when it cannot be
// opened and ConvertError for a year that is not a whole number, OrderlyStop(1) when it holds
// more rows than the table.
void ReadVersionTable(TKorvalener& run, const std::string& path);

}  // namespace korval
