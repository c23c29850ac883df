// The grouper input file: fixed-column records of 1625 bytes built in the run's record buffer
// from the case record (layout in doc/grouper-records.md).
#pragma once

#include <string_view>

#include "engine/korvalener.h"

namespace korval {

// All 2048 columns become blanks, then column 1624 CR and column 1625 LF.
void ClearRecordBuffer(TKorvalener& run);
// Pads `text` with blanks to at least `width` and stores its first `width` characters from
// 1-based column `first` on.
void WriteColumns(TKorvalener& run, std::string_view text, int first, int width);
// Clears the buffer and puts the case record's values into the grouper input columns.
void BuildGrouperRecord(TKorvalener& run);
// Reads the SPG input text and writes the grouper input file, one record per line.
void WriteGrouperInput(TKorvalener& run);

}  // namespace korval
