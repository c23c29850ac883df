// The single-case input formats: "DRG2007" and "DRG2009" case lines grouped once per rotation of
// their diagnosis list, and the line of "MEDSTATFAC", a given DRG with its stay.
#pragma once

#include "engine/run_object.h"

namespace korval {

// Reads the case line (InData, or the first line of InFile) with `diagnoses` diagnosis and
// `procedures` procedure fields and writes one grouper input record per rotation. Returns the
// number of records written.
int WriteRotatedGrouperInput(TKorvalener& run, int diagnoses, int procedures);
// Reads the first line of the input file into InData unless "-indata" gave the case line.
// Throws OrderlyStop(1) after its message when the input cannot be opened.
void ReadSingleCaseLine(TKorvalener& run);

}  // namespace korval
