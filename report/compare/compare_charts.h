// The charts of the comparison page, inline SVG: the case-mix change as a waterfall of its parts,
// the largest group transitions as bars to both sides of zero, and the outlier classes old
// against new as a heat map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/svg_chart.h"

namespace korval {

// A bar of a waterfall: a total (drawn from the axis) or a step (drawn from the running total).
struct WaterfallBar {
  std::string label;
  double value = 0;
  bool total = false;
  std::string value_text;
};

// Columns for the totals and the steps between them on an axis that starts at zero: a total
// stands on the axis, a step floats from the running total before it.
std::string WaterfallChart(const ChartFrame& frame, const std::vector<WaterfallBar>& bars,
                           std::string_view value_axis);

// Horizontal bars to the left (negative) and right (positive) of a zero line, one row each, with
// the value axis titled under them.
std::string DivergingBarChart(const ChartFrame& frame, const std::vector<ChartBar>& rows,
                              std::string_view value_axis);

// A table of counts as coloured cells (darker for more), the count written in each; rows and
// columns titled.
std::string HeatMap(const ChartFrame& frame, const std::vector<std::string>& row_labels,
                    const std::vector<std::string>& column_labels,
                    const std::vector<std::vector<std::int64_t>>& counts,
                    std::string_view row_axis, std::string_view column_axis);

}  // namespace korval
