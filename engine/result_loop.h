// The result loop: the grouper output records, each with its case, through the SPG procedure and
// the completion into the result file.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/run_object.h"

namespace korval {

// Case-text mode for "MS" and "DRG" (one full result line per case line), record mode for the
// single-case formats (short result lines per grouper output record).
// Every result reaches the file whole or not at all. A grouper output or result file (or case
// text) that cannot be opened throws FileError. When a case cannot be completed (a value that
// does not convert, a write error, in case-text mode a case line without a whole grouper output
// record, in record mode fewer whole records than the `records_given` grouper input records),
// the loop stops: the results of the earlier cases stay in the result file, and OrderlyStop(1)
// is thrown after the files are closed, its reason naming the case number, the case identifier
// and what went wrong (also on the console when messages are on). After a failed write the file
// ends at its last whole line and the reason names the first case missing from it.
void CalculateSpg(TKorvalener& run, std::int64_t records_given = 0);

// The result file (OutText) is written under a temporary name beside OutFileName: a run stopped
// by a signal leaves none. It takes its name by PutResultInPlace, at the end of the run (normal or
// not): what was written stays, after a stop of the loop too.
void PutResultInPlace(TKorvalener& run);

// The "MEDSTATFAC" pipeline's result: the DRG and stay of `line` (a version-table row applied by
// its date in automatic mode), completed, as one default short line. A case that cannot be
// completed stops the run with OrderlyStop(1), the result file left empty.
void CompleteGivenDrg(TKorvalener& run, std::string_view line);

}  // namespace korval
