// Completion of a result by cost-weight version: the final group's DRG-table row, the
// length-of-stay outlier class and the effective cost weight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/case_work.h"
#include "engine/run_settings.h"
#include "engine/versions.h"

namespace korval {

// One-day groups ("901", "907", "920", "921") count their stay, after and before leave, as one
// day: the case record's texts and the two counters.
void SetOneDayStay(TSPGRec& rec, std::int32_t& stay_days, std::int32_t& gross_stay_days);
// Completes the result of the case in `work`: the one-day stay of the one-day groups, every
// DRG-table field from the final group's row in drg.inx (the texts in the case's language), then
// the outlier class and effective cost weight by the cost-weight rule of the case's versions
// (ApplyCostWeightRule). A table figure that does not convert throws ConvertError.
void CompleteResult(const RunSettings& settings, CaseWork& work);

// The part of CompleteResult after the row lookup, on the DRG-table fields of `rec` as they
// stand: reads CostWeight and the six cost-weight parameters, sets OutlierFlag and, when the
// row has a low trim point, EffectiveCostWeight by `rule` for a stay of `stay_days` days (the
// "copy" rule keeps the CostWeight text). Rewrites an empty CostWeight and MeanStay as "0", and
// an empty HighTrimPoint and SecondHighTrimPoint as "0" when the row has a low trim point.
// Throws ConvertError (naming the field and `row_key`) for a figure that does not convert, and,
// under "6.0", for an empty HighOutlierFactor or LongStayDayFactor in a row with trim points. A
// division by zero, an overflow or a non-finite result is no failure: the flag stays as the rule
// set it and EffectiveCostWeight keeps the copied CostWeight text.
void ApplyCostWeightRule(CostWeightRule rule, std::string_view row_key, std::int32_t stay_days,
                         TSPGRec& rec);

// Rounding of versions "5.1" and "6.0" to three decimals: t = e * 1000 as a double; one is
// added when t - trunc(t) >= 0.5; the result is trunc(t) / 1000. Positive values round half
// up, negative values are cut toward zero.
double RoundToThreeDecimals(double e);

// Fixed-point text of a cost weight with `decimals` decimals, "." as decimal point whatever the
// locale, rounded to the nearest; a value that is written as zero carries no "-".
std::string FormatCostWeight(double e, int decimals);

}  // namespace korval
