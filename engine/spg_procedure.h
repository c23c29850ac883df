// The SPG procedure: from the grouper's DRG in the record buffer and the case record to the
// final group, its trace and the used-code flags, by the rule set of the run's versions.
#pragma once

#include "engine/run_object.h"

namespace korval {

// Runs the procedure on run.RecordBuffer and run.CaseRecord. A non-numeric value where a rule
// reads a number throws ConvertError.
void ComputeSpg(TKorvalener& run);

}  // namespace korval
