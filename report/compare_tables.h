// The tables of the comparison, built once from it and laid out by the text form (aligned
// columns) and the HTML form (<table>) alike.
#pragma once

#include <string>

#include "report/compare_labels.h"
#include "report/comparison.h"
#include "report/labels.h"
#include "report/report_tables.h"

namespace korval {

// Rows of the largest group transitions that the text and HTML forms show (JSON has them all).
inline constexpr std::size_t kShownTransitions = 20;

// A weight for people: three decimals, thousands separated; `sign` adds "+" to a positive one.
std::string WeightText(WeightSum units, bool sign = false);

Table CompareFilesTable(const Comparison& c, const CompareLabels& l, const Labels& file_labels);
Table CompareCountsTable(const Comparison& c, const CompareLabels& l);
Table CaseMixTable(const Comparison& c, const CompareLabels& l);
Table CaseMixPartsTable(const Comparison& c, const CompareLabels& l);
Table ChangesTable(const Comparison& c, const CompareLabels& l);
Table GroupTransitionsTable(const Comparison& c, const CompareLabels& l, std::size_t rows);
Table OutlierMatrixTable(const Comparison& c, const CompareLabels& l, const Labels& file_labels);
Table MdcTransitionsTable(const Comparison& c, const CompareLabels& l);
Table TraceTransitionsTable(const Comparison& c, const CompareLabels& l);

// The outlier classes shown: 1 to 4, and 0 (no class) when a matched case has none.
std::vector<int> ShownClasses(const Comparison& c);

}  // namespace korval
