// The single-case input formats: "DRG2007" and "DRG2009" case lines grouped once per rotation of
// their diagnosis list, and the line of "MEDSTATFAC", a given DRG with its stay.
#pragma once

#include <string>

#include "engine/run_object.h"

namespace korval {

// Reads the case line (ReadSingleCaseLine) with `diagnoses` diagnosis and `procedures` procedure
// fields into the run's case (in automatic mode with the versions its discharge date chooses),
// checks it and writes one grouper input record per rotation. Returns the number of records
// written.
int WriteRotatedGrouperInput(TKorvalener& run, int diagnoses, int procedures);
// The case line: the "-indata" value, or else the first line of the input file. Throws
// OrderlyStop(1) after its message when the input cannot be opened.
std::string ReadSingleCaseLine(TKorvalener& run);

}  // namespace korval
