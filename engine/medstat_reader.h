// The MEDSTAT reader: federal statistics case files ("MB", "MD", "MN", "MF" records) turned into
// the SPG input text, one line per case.
#pragma once

#include "engine/korvalener.h"

namespace korval {

// Sets run.MedstatLongLayout from the first "MB|" line among the first 5 lines of InFile.
void DetectMedstatLayout(TKorvalener& run);
// Converts InFile into the SPG input text CaseTextFileName.
void ConvertMedstat(TKorvalener& run);

}  // namespace korval
