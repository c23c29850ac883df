// The files of one run and the roles they play, checked before anything is deleted or written:
// a file the run writes must not be a file it reads, nor another file it writes.
#pragma once

#include "engine/run_object.h"

namespace korval {

// Compares the files the chosen pipeline really writes (the result, its findings file and the
// report; the SPG input text for "MS"; the grouper input and output unless "-no3m") with each other
// and with every file the run reads (the input, the index files, auto.txt, korval.ini, the grouper
// and its dictionaries, the engine itself), as the file system resolves their names. Throws
// OrderlyStop(1) naming both roles and the file at the first collision, and naming the input when
// it is a pipe that the run would have to read twice. REQUIRES: the derived file names are set.
void CheckRunFiles(const TKorvalener& run);

}  // namespace korval
