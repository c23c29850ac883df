// The settings of a run: the options, the file names derived from them, the versions they give,
// the version table and the two index files. ReadOptions fills them once; from then on they are
// only read, by the run's own thread and the grouping threads alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/korval_global.h"
#include "engine/versions.h"
#include "lookup/read_mp_index.h"

namespace korval {

// The input format ("-informat"), in the order of its names.
enum class InputFormat {
  kMs,          // "MS": MEDSTAT records
  kDrg,         // "DRG": the SPG input text
  kDrg2007,     // "DRG2007": one case line, 30 diagnoses and 30 procedures
  kDrg2009,     // "DRG2009": one case line, 51 diagnoses and 100 procedures
  kMedstatFac,  // "MEDSTATFAC": a given DRG and its stay
  kSpiges,      // "SPIGES": the federal office's SpiGes XML data file
};
inline constexpr int kInputFormats = 6;

// The format whose name is exactly `name`; none for any other text (names are case-sensitive).
std::optional<InputFormat> InputFormatNamed(std::string_view name);
// The format's name as "-informat" takes it.
std::string_view NameOf(InputFormat format);
// The names for messages: "MS, DRG, DRG2007, DRG2009, MEDSTATFAC or SPIGES".
inline constexpr std::string_view kInputFormatList =
    "MS, DRG, DRG2007, DRG2009, MEDSTATFAC or SPIGES";

// The formats whose cases travel as an SPG input text, one full result line a case (the result
// loop's case-text mode): "MS" and "SPIGES", which convert their input into one first (".txt"
// beside it), and "DRG", whose input is one.
inline bool ConvertsToCaseText(InputFormat f) {
  return f == InputFormat::kMs || f == InputFormat::kSpiges;
}
inline bool ReadsCaseText(InputFormat f) { return ConvertsToCaseText(f) || f == InputFormat::kDrg; }
// The single-case formats: one case line, from "-indata" or the input file's first line.
inline bool ReadsOneCaseLine(InputFormat f) { return !ReadsCaseText(f); }

struct RunSettings {
  bool AutoMode = false;  // "-auto": versions from the version table per case
  bool Verbose = false;   // console messages ("-hide" other than "1")
  std::string AppDir;     // program folder, ending in a folder separator
  // An installed copy (common/program_layout.h): its settings folder, read before AppDir for
  // korval.ini and auto.txt; relative names are then taken from the current folder. Empty for a
  // portable folder, where relative names are taken from AppDir.
  std::string SettingsDir;
  InputFormat InFormat = InputFormat::kMs;
  std::string OutFormat;  // "-outformat" as given (result_writers.h: ChooseShortLayout)
  bool InDataGiven = false;
  std::string InData;
  std::string InFile;
  std::string InFileOption;  // the "-infile" value as given, named when the input cannot be opened
  std::string CaseTextFileName;
  std::string OutFileName;
  std::string GrouperInputFileName;
  std::string GrouperOutputFileName;

  // "-language": its upper-cased first letter, 'D' without the option: the language of the DRG
  // texts at the start of the run (a case can switch it, CaseWork::Language). ReportLanguage is
  // the same letter, or 0 without the option: the report's labels follow it.
  char Language = 'D';
  char ReportLanguage = 0;

  // The versions as the options give them: "-cw" without a leading "CH" ("3_1" without one),
  // "-grouper" with its code mappings (outside automatic mode), RunModeVersion "1.0".
  VersionSet Versions;
  // The "-cw" value as given (the last one), none without the option; and whether the cost-weight
  // version is the default "3_1" because no "-cw" named a version.
  std::optional<std::string> CostWeightOption;
  bool CostWeightDefaulted = false;
  // The version table of `auto.txt`, read in automatic mode.
  TVersionTable VersionTable;
  std::int32_t VersionCount = 0;

  // "-no3m": the "DRG" pipeline reads an existing grouper output file.
  bool NoGrouperRun = false;
  // "-threads": the threads that group the cases of a case text (0: one for each of the
  // machine's cores; 1: the cases are grouped on the run's own thread).
  int Threads = 0;
  // "-report": after a successful run the HTML case-mix report of the result file is written to
  // ReportFileName (from an empty value: the result's name with "_report.html").
  bool ReportRequested = false;
  std::string ReportFileName;

  // drg.inx and dom.inx, opened from AppDir when the run begins (a file that cannot be opened
  // gives a handle on which lookups read empty), and why one could not be opened (else empty).
  IndexHandle DrgIndex = 0;
  IndexHandle DomIndex = 0;
  std::string DrgIndexError;
  std::string DomIndexError;
};

// The pipeline runs the grouper: for "MS", "SPIGES", "DRG2007" and "DRG2009", and for "DRG"
// unless "-no3m" was given.
inline bool RunsGrouper(const RunSettings& s) {
  return s.InFormat == InputFormat::kDrg ? !s.NoGrouperRun : s.InFormat != InputFormat::kMedstatFac;
}

// The settings file `name` (korval.ini, auto.txt) of the run: from the settings folder of an
// installed copy when it holds the file, else from the program folder.
std::string SettingsPath(const RunSettings& settings, std::string_view name);

}  // namespace korval
