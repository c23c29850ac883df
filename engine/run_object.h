// TKorvalener: the run object. One per process; it owns what the run holds from its start to its
// end in two parts, the run's settings (read-only once ReadOptions has run) and the case in hand
// on the run's own thread, and beside them the files that the pipeline's stages walk, the record
// buffer, the findings and the tally of the run. The system's operations on the run (the
// options, the conversions, the grouper run, the result loop) take it whole; a per-case step
// takes the settings to read and a case's work to fill.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "engine/case_checks.h"
#include "engine/case_work.h"
#include "engine/findings_file.h"
#include "engine/grouper_record.h"
#include "engine/run_settings.h"

namespace korval {

struct TKorvalener {
  // Opens drg.inx and dom.inx from `app_dir` (the program folder, which a portable copy has made
  // the current directory); `settings_dir` is the settings folder of an installed copy (empty for
  // a portable one). A file that cannot be opened gives a handle on which lookups read empty.
  explicit TKorvalener(std::string app_dir, std::string settings_dir = {});
  ~TKorvalener();
  TKorvalener(const TKorvalener&) = delete;
  TKorvalener& operator=(const TKorvalener&) = delete;

  RunSettings Settings;
  // The case in hand on the run's own thread: the single case of DRG2007, DRG2009 and
  // MEDSTATFAC, whose versions in automatic mode are those of the row its date chose, and the
  // case the loops name last. Its versions and language start as the settings' (ReadOptions).
  CaseWork Case;

  // The long "MB" layout (30 diagnoses and procedures), as the layout detection found it.
  bool MedstatLongLayout = false;

  // The input file while a reader walks it: opened once for the MEDSTAT layout detection and the
  // conversion after it, so that a file that can be read only once (a pipe) is read once.
  LineReader InputText;
  // The result file. It is written under a temporary name and put in place when the run ends by
  // itself (PutResultInPlace), so that a run stopped by a signal leaves no result cut short.
  TextWriter OutText;

  // One grouper input record (columns 1 to 1625) while the single-case formats build it, or one
  // grouper output record (columns 1 to 1965) while the record-mode loop reads it. Column c is
  // RecordBuffer[c - 1].
  TRecordBuffer RecordBuffer{};

  // The doubts about the input's values, for the findings file beside the result, and the checks
  // across the cases of the file that find them.
  FindingsFile Findings;
  CaseChecker Checks{Findings};

  // What the run did, for the summary line at its end.
  struct Tally {
    std::int64_t cases = 0;          // cases read
    std::int64_t result_lines = 0;   // lines written to the result file
    std::int64_t not_groupable = 0;  // cases whose final group is an error group
  } Counts;
};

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
std::string CannotOpenReason(const RunSettings& settings, std::string_view what,
                             const std::string& name, int error);
// For a relative `name`: that relative names are taken from the program folder, naming it; else
// empty.
std::string RelativeNameHint(const RunSettings& settings, const std::string& name);

}  // namespace korval
