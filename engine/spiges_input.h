// The first stage of a SpiGes run: the federal office's XML data file turned into the SPG input
// text beside it, one line per case, as the MEDSTAT reader turns a MEDSTAT file into one (the
// mapping: doc/spiges.md). Everything after it is the MEDSTAT pipeline's.
#pragma once

#include <string>

#include "engine/run_object.h"

namespace korval {

// Converts InFile into the SPG input text CaseTextFileName, the cases of every site in file order;
// each case is checked before it is written (findings beside the result). The file is read in
// pieces on the run's threads and the text written whole or not at all: a file that is not a
// well-formed SpiGes data file, or breaks a bound of the reader, stops the run with OrderlyStop(1)
// naming the file, line, column and reason, and leaves no SPG input text. Memory stays flat
// whatever the number of cases. Throws OrderlyStop(1) after its message when InFile cannot be
// opened or the SPG input text not created, FileError when it cannot be written.
void ConvertSpiges(TKorvalener& run);

}  // namespace korval
