// The result loop: the grouper output records, each with its case, through the SPG procedure and
// the completion into the result file.
#pragma once

#include "engine/korvalener.h"

namespace korval {

// Case-text mode for "MS" and "DRG" (one full result line per case line), record mode for the
// single-case formats (short result lines per grouper output record).
void CalculateSpg(TKorvalener& run);

}  // namespace korval
