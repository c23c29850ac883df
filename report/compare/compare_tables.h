// The tables of the comparison, built once from it and laid out by the text form (aligned
// columns) and the HTML form (<table>) alike.
#pragma once

#include <optional>
#include <string>

#include "report/compare/compare_labels.h"
#include "report/compare/comparison.h"
#include "report/labels.h"
#include "report/report_tables.h"

namespace korval {

// Rows of the largest group transitions that the text and HTML forms show (JSON has them all).
inline constexpr std::size_t kShownTransitions = 20;

// A weight for people: three decimals, thousands separated; `sign` adds "+" to a positive one.
std::string WeightText(WeightSum units, bool sign = false);
// The same as a cell that holds the weight.
TableCell WeightCell(WeightSum units, bool sign = false);

// With a base rate the tables add the revenue: of each file and its change (CaseMixTable), the
// change split as the case mix's (CaseMixPartsTable), the change of each transition.
Table CompareFilesTable(const Comparison& c, const CompareLabels& l, const Labels& file_labels);
Table CompareCountsTable(const Comparison& c, const CompareLabels& l);
// Case mix, CMI, care days and day-mix index of each file and their change.
Table CaseMixTable(const Comparison& c, const CompareLabels& l, const Labels& file_labels,
                   const std::optional<BaseRate>& rate);
Table CaseMixPartsTable(const Comparison& c, const CompareLabels& l,
                        const std::optional<BaseRate>& rate);
Table ChangesTable(const Comparison& c, const CompareLabels& l);
Table GroupTransitionsTable(const Comparison& c, const CompareLabels& l, std::size_t rows,
                            const std::optional<BaseRate>& rate);
Table OutlierMatrixTable(const Comparison& c, const CompareLabels& l, const Labels& file_labels);
Table MdcTransitionsTable(const Comparison& c, const CompareLabels& l);
Table TraceTransitionsTable(const Comparison& c, const CompareLabels& l);

// The outlier classes shown: 1 to 4, and 0 (no class) when a matched case has none.
std::vector<int> ShownClasses(const Comparison& c);

}  // namespace korval
