// Completion of a result by cost-weight version: the final group's DRG-table row, the
// length-of-stay outlier class and the effective cost weight.
#pragma once

#include "engine/korvalener.h"

namespace korval {

// One-day groups ("901", "907", "920", "921") count their stay as one day.
void SetOneDayStay(TKorvalener& run);
// Fills OutlierFlag and EffectiveCostWeight. A table value that does not convert throws
// ConvertError; arithmetic failures leave the copied CostWeight.
void CompleteResult(TKorvalener& run);

}  // namespace korval
