// Inline SVG charts of the HTML report: plain markup that any browser draws without scripts or
// outside resources. Texts passed in are UTF-8 and escaped here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korval {

struct ChartBar {
  std::string label;
  double value = 0;
  std::string value_text;  // written at the end of the bar
  std::string color;       // CSS colour; empty: the chart's colour
};

// What every chart has: a title (the SVG's <title>, read out by screen readers), a caption under
// it (empty: none, where the heading above says it) and its width in pixels.
struct ChartFrame {
  std::string_view title;
  std::string_view caption;
  int width = 720;
  // The axis titles with their units: the value axis (bars: under them; columns: at the left,
  // turned), and for columns the axis under them.
  std::string_view value_axis = {};
  std::string_view category_axis = {};
};

// One horizontal bar per item, scaled to the largest value.
std::string HorizontalBarChart(const ChartFrame& frame, const std::vector<ChartBar>& bars,
                               std::string_view color);

// Two panels of horizontal bars side by side sharing the row labels (cases and case mix per
// category); each panel is scaled to its own largest value and titled under its bars with its
// own axis title (`left_axis`, `right_axis`); the row labels get `label_width` pixels, and show
// `label_tooltips` (one per label, or none) when the pointer rests on them.
std::string PairedBarChart(const ChartFrame& frame, const std::vector<std::string>& labels,
                           const std::vector<std::string>& label_tooltips,
                           std::string_view left_title, const std::vector<ChartBar>& left,
                           std::string_view right_title, const std::vector<ChartBar>& right,
                           std::string_view left_axis, std::string_view right_axis,
                           int label_width);

// A labelled boundary between columns: `edge` counts columns from the left (0 is the left end).
struct ChartMark {
  double edge = 0;
  std::string label;
};
// A span of columns named under the axis.
struct ChartSpan {
  std::size_t first = 0;
  std::size_t count = 0;
  std::string label;
};

// Columns of equal width (a distribution), with a y axis of counts titled frame.value_axis and
// the axis under the columns titled frame.category_axis; `edge_labels` (one more than the
// columns, or empty) stand under the column boundaries, `marks` draw dashed lines over the
// columns, `spans` name groups of columns (a span of one column labels it as a class).
std::string ColumnChart(const ChartFrame& frame, const std::vector<ChartBar>& columns,
                        const std::vector<std::string>& edge_labels,
                        const std::vector<ChartMark>& marks, const std::vector<ChartSpan>& spans,
                        std::string_view color);

}  // namespace korval
