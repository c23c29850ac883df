// The SPG procedure: from the grouper's output record and the case record to the final group,
// its trace and the used-code flags, by the rule set of the case's versions.
#pragma once

#include <string_view>

#include "engine/case_work.h"
#include "engine/run_settings.h"
#include "engine/stay.h"

namespace korval {

// Runs the procedure on the grouper output record `grouper_record` (its 1965 bytes) and on the
// case record of `work`, with the tables of `settings` and the versions and language of the case.
// A non-numeric value where a rule reads a number throws ConvertError.
void ComputeSpg(const RunSettings& settings, std::string_view grouper_record, CaseWork& work);

// The preparation of the procedure: the stays, the grouper's answer decoded into the case
// record, FinalDrg and every DRG-table field from the grouper's DRG, used flags all "0", FSH
// flag "0", severity "1", an empty trace.
void PrepareSpg(const RunSettings& settings, std::string_view grouper_record, CaseWork& work);

// The case's stay into the stay figures and the case record's stay texts of `work`: a negative
// figure becomes 0 with an empty text.
void StoreStay(const StayFigures& stay, CaseWork& work);

}  // namespace korval
