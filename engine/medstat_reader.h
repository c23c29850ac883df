// The MEDSTAT reader: federal statistics case files ("MB", "MD", "MN", "MF" records) turned into
// the SPG input text, one line per case (record layouts in doc/medstat.md).
#pragma once

#include "engine/medstat_layout.h"
#include "engine/run_object.h"

namespace korval {

// Sets run.MedstatLongLayout from the first "MB|" line among the first 5 lines of InFile; without
// such a line the flag keeps its value. Throws OrderlyStop(1) after its message when InFile
// cannot be opened.
void DetectMedstatLayout(TKorvalener& run);
// Converts InFile into the SPG input text CaseTextFileName, one line per case; the case in
// progress at the end of the file is always written, so a file without "MB" lines gives one
// line. Each case is checked before it is written (findings beside the result). Streams: memory
// grows only by the fingerprint of each case identifier. Throws OrderlyStop(1) after its
// message when a file cannot be opened or created; a read or write error later throws
// FileError.
void ConvertMedstat(TKorvalener& run);

}  // namespace korval
