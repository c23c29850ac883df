// A case's work: the case record, the case's length-of-stay figures, the versions it is grouped
// and completed with and the language of its DRG texts. The per-case steps (reading a case line,
// the SPG procedure, the completion) take the run's settings to read and a case's work to fill.
// The run holds one for its own thread; each thread that works cases holds one of its own.
#pragma once

#include <cstdint>

#include "engine/code_memo.h"
#include "engine/spg_record.h"
#include "engine/versions.h"

namespace korval {

struct CaseWork {
  TSPGRec CaseRecord;

  // The length of stay of the case (ComputeStay, the one-day rule of the completion): days and
  // hours after leave, StayDays2 the days once more (which the completion leaves alone), the
  // minutes before leave (beyond 32 bits for the longest stays), days and hours before leave.
  std::int32_t StayDays2 = 0;
  std::int32_t StayDays = 0;
  std::int32_t StayHours = 0;
  std::int64_t StayMinutes = 0;
  std::int32_t GrossStayDays = 0;
  std::int32_t GrossStayHours = 0;

  // The versions in force: the run's, or in automatic mode the version-table row chosen by the
  // case's date (SelectVersionRow).
  VersionSet Versions;
  // The language of the DRG texts: the run's at its start; a case line marked "F" switches it to
  // 'F' for that case and every later one.
  char Language = 'D';
  // The codes this case's thread has normalised, kept across its cases.
  CodeMemo Codes;
};

// Empties the case record and the stay figures, then sets the program stamps and the version
// stamps from the versions in force at this moment.
void ResetCase(CaseWork& work);

}  // namespace korval
