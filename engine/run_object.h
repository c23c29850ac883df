// TKorvalener: the run object. One per process; it holds the options, the derived file names,
// the record buffer shared by grouper input and output records, the case record, the stay
// counters and the two index handles. Every engine operation works on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/korval_global.h"
#include "common/text_file.h"
#include "engine/case_checks.h"
#include "engine/findings_file.h"
#include "engine/spg_record.h"
#include "engine/versions.h"
#include "lookup/read_mp_index.h"

namespace korval {

inline constexpr int kRecordBufferSize = 2048;
// One grouper input or output record, addressed by 1-based column: column c is byte c - 1.
using TRecordBuffer = std::array<char, kRecordBufferSize>;
// The bytes of a grouper output record that the buffer receives.
inline constexpr std::size_t kGrouperRecordBytes = 1965;

// A fixed column range of a grouper record: 1-based start column and width.
struct Columns {
  int start;
  int width;
};

struct TKorvalener {
  // Opens drg.inx and dom.inx from `app_dir` (the program folder, which the caller has made the
  // current directory). A file that cannot be opened gives a handle on which lookups read empty.
  explicit TKorvalener(std::string app_dir);
  // A worker's copy for grouping cases beside the run: the run's settings and versions, its index
  // handles shared (not closed by the copy), its own case record, record buffer and stay figures,
  // console messages off, no findings file.
  struct WorkerCopy {};
  TKorvalener(const TKorvalener& run, WorkerCopy);
  ~TKorvalener();
  TKorvalener(const TKorvalener&) = delete;
  TKorvalener& operator=(const TKorvalener&) = delete;

  bool GrouperMinorAbove10 = false;
  bool GrouperMinorAbove8 = false;
  bool MedstatLongLayout = false;  // long "MB" layout (30 diagnoses and procedures)
  bool AutoMode = false;
  bool Verbose = false;
  std::string AppDir;  // program folder, ending in a folder separator
  // An installed copy (common/program_layout.h): its settings folder, read before AppDir for
  // korval.ini and auto.txt; relative names are then taken from the current folder. Empty for a
  // portable folder, where relative names are taken from AppDir.
  std::string SettingsDir;
  std::string InFormat;
  std::string OutFormat;
  bool InDataGiven = false;
  std::string InData;
  std::string InFile;
  std::string InFileOption;  // the "-infile" value as given, named when the input cannot be opened
  std::string CaseTextFileName;
  std::string OutFileName;
  std::string GrouperInputFileName;
  std::string GrouperOutputFileName;

  // The input file while a reader walks it: opened once for the MEDSTAT layout detection and the
  // conversion after it, so that a file that can be read only once (a pipe) is read once.
  LineReader InputText;
  // The result file. It is written under a temporary name and put in place when the run ends by
  // itself (PutResultInPlace), so that a run stopped by a signal leaves no result cut short.
  TextWriter OutText;

  // One grouper input record (columns 1 to 1625) while it is built, or one grouper output
  // record (columns 1 to 1965) while it is read. Column c is RecordBuffer[c - 1].
  TRecordBuffer RecordBuffer{};

  TSPGRec CaseRecord;

  std::int32_t StayDays2 = 0;
  std::int32_t StayDays = 0;
  std::int32_t StayHours = 0;
  std::int64_t StayMinutes = 0;  // minutes of a long stay go beyond 32 bits
  std::int32_t GrossStayDays = 0;
  std::int32_t GrossStayHours = 0;

  char Language = 'D';
  std::string RunModeVersion = "1.0";
  std::string GrouperVersion;
  std::string ExtraVersion;
  std::string CostWeightVersion;
  // The "-cw" value as given (the last one), none without the option; and whether
  // CostWeightVersion is the default "3_1" because no "-cw" named a version.
  std::optional<std::string> CostWeightOption;
  bool CostWeightDefaulted = false;
  // What the versions above select, read once when they are set (SetVersionRules).
  VersionRules Rules;

  IndexHandle DomIndex = 0;
  IndexHandle DrgIndex = 0;
  // Why an index file could not be opened (empty when it was), for the warnings of the run.
  std::string DrgIndexError;
  std::string DomIndexError;

  // Set by "-no3m": the "DRG" pipeline reads an existing grouper output file.
  bool NoGrouperRun = false;

  // Set by "-threads": the threads that group the cases of a case text (0: one for each of the
  // machine's cores; 1: the cases are grouped on the run's own thread).
  int Threads = 0;

  // Set by "-report": after a successful run the HTML case-mix report of the result file is
  // written to ReportFileName (an empty value: the result's name with "_report.html").
  bool ReportRequested = false;
  std::string ReportFileName;
  // The run's -language (upper-cased first letter; 0 without the option): the report's labels
  // follow it, whatever a case switches the texts to during the run.
  char ReportLanguage = 0;

  // The doubts about the input's values, for the findings file beside the result, and the checks
  // that find them.
  FindingsFile Findings;
  CaseChecker Checks{Findings};

  // What the run did, for the summary line at its end.
  struct Tally {
    std::int64_t cases = 0;          // cases read
    std::int64_t result_lines = 0;   // lines written to the result file
    std::int64_t not_groupable = 0;  // cases whose final group is an error group
  } Counts;

  // The version table of `auto.txt`, read in automatic mode.
  TVersionTable VersionTable;
  std::int32_t VersionCount = 0;

  // The grouper output record as read into the buffer (columns 1 to 1965), or the record that
  // GrouperRecordAt points at when it is set (a record of a block read whole).
  std::string_view GrouperRecord() const {
    return {GrouperRecordAt != nullptr ? GrouperRecordAt : RecordBuffer.data(),
            kGrouperRecordBytes};
  }
  const char* GrouperRecordAt = nullptr;

 private:
  bool owns_indexes_ = true;
};

// The input formats whose cases travel as an SPG input text, with one full result line a case:
// "MS" and "SPIGES", which convert their input into one first (".txt" beside it), and "DRG",
// whose input is one.
bool ConvertsToCaseText(std::string_view format);
bool ReadsCaseText(std::string_view format);

// Writes `line` and CR LF to the standard output when the run's console messages are on.
void Say(const TKorvalener& run, std::string_view line);
// Writes the concatenation of `a` and `b` as one message line.
void Say(const TKorvalener& run, std::string_view a, std::string_view b);

// Writes "korval: warning: " and `text` as one line to the standard error, whether console
// messages are on or not; the run goes on.
void Warn(std::string_view text);
// Writes "korval: note: " and `text` as one line to the standard error: something the run works
// around without a change to its results (an index file read the slow way).
void Note(std::string_view text);

// The reason for a file of the run that cannot be opened or created: what it is, the name as
// given, the system's reason (from `error`, an errno value), and for a relative name the program
// folder that relative names are taken from.
std::string CannotOpenReason(const TKorvalener& run, std::string_view what, const std::string& name,
                             int error);
// For a relative `name`: that relative names are taken from the program folder, naming it; else
// empty.
std::string RelativeNameHint(const TKorvalener& run, const std::string& name);

// The settings file `name` (korval.ini, auto.txt) of the run: from the settings folder of an
// installed copy when it holds the file, else from the program folder.
std::string SettingsPath(const TKorvalener& run, std::string_view name);

}  // namespace korval
