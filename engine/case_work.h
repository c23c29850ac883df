// A case's work: the case record, the case's length-of-stay figures, the versions it is grouped
// and completed with and the language of its DRG texts. The per-case steps (reading a case line,
// the SPG procedure, the completion) take the run's settings to read and a case's work to fill.
// The run holds one for its own thread; each thread that works cases holds one of its own.
#pragma once

#include <cstdint>
#include <string>

#include "engine/code_memo.h"
#include "engine/spg_record.h"
#include "engine/versions.h"

namespace korval {

// The texts the SPG rule set builds its lookup keys and working values in, and what it has looked
// up, kept from case to case: a case's keys reuse the memory of the ones before instead of each
// case allocating its own, and a list or code asked before is not looked up again. Only the rule
// set of the case being grouped touches them.
struct RuleKeyBuffers {
  std::string key;            // a list or table key
  std::string weight_key;     // a weight key
  std::string candidate;      // a candidate group held while its weight is looked up
  std::string member_prefix;  // "cw" + the cost-weight version
  std::string working_code;
  std::string start_attribute1;
  std::string start_attribute3;
  // What dom.inx answered the rule set on this thread: the list id of a list name, and the list
  // memberships of a code under `list_bits_prefix` (the member prefix of the cost-weight version
  // they were asked for; another version's cases start them afresh).
  BoundedMemo<int, 256> list_ids;
  BoundedMemo<std::uint64_t, 4096> list_bits;
  std::string list_bits_prefix;
};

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
  RuleKeyBuffers RuleKeys;
};

// Empties the case record and the stay figures, then sets the program stamps and the version
// stamps from the versions in force at this moment.
void ResetCase(CaseWork& work);

}  // namespace korval
