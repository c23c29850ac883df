// The single-case input formats: "DRG2007" and "DRG2009" case lines grouped once per rotation of
// their diagnosis list, and "MEDSTATFAC", a given DRG with its stay.
#pragma once

#include "engine/run_object.h"

namespace korval {

// Reads the case line (InData, or the first line of InFile) with `diagnoses` diagnosis and
// `procedures` procedure fields and writes one grouper input record per rotation. Returns the
// number of records written.
int WriteRotatedGrouperInput(TKorvalener& run, int diagnoses, int procedures);
// Completes the given DRG and stay and writes one default short result line.
void CompleteGivenDrg(TKorvalener& run);

}  // namespace korval
