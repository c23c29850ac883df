// The SPG procedure: from the grouper's output record and the case record to the final group,
// its trace and the used-code flags, by the rule set of the run's versions.
#pragma once

#include "engine/run_object.h"
#include "engine/stay.h"

namespace korval {

// Runs the procedure on the grouper output record in run.RecordBuffer and on run.CaseRecord.
// A non-numeric value where a rule reads a number throws ConvertError.
void ComputeSpg(TKorvalener& run);

// The preparation of the procedure: the stays, the grouper's answer decoded into the case
// record, FinalDrg and every DRG-table field from the grouper's DRG, used flags all "0", FSH
// flag "0", severity "1", an empty trace.
void PrepareSpg(TKorvalener& run);

// The case's stay into the run's stay counters and the case record's stay texts: a negative
// figure becomes 0 with an empty text.
void StoreStay(TKorvalener& run, const StayFigures& stay);

}  // namespace korval
