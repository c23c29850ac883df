// The result loop: the grouper output records, each with its case, through the SPG procedure and
// the completion into the result file.
#pragma once

#include "engine/korvalener.h"

namespace korval {

// Case-text mode for "MS" and "DRG" (one full result line per case line), record mode for the
// single-case formats (short result lines per grouper output record).
// Every result reaches the file whole or not at all. A grouper output or result file (or case
// text) that cannot be opened throws FileError. When a case cannot be completed (a value that
// does not convert, a write error, or in case-text mode a case line without a whole grouper
// output record), the loop stops: the results of the earlier cases stay in the result file, one
// line naming the case number, the case identifier and the reason goes to standard error (and
// to the console when messages are on), and OrderlyStop(1) is thrown after the files are closed.
void CalculateSpg(TKorvalener& run);

}  // namespace korval
