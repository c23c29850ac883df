/*
 * Builds three inline SVG charts as strings. Each function works out its scale from all the data
 * first, then appends shapes in painting order, since later SVG elements cover earlier ones: grid,
 * bars, then the zero line. TickStep and TickText give the two bar charts round axis steps and
 * their labels.
 */
#include "report/compare/compare_charts.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "report/svg_draw.h"

namespace korval {

namespace {

constexpr std::string_view kRise = "#54a24b";
constexpr std::string_view kFall = "#e45756";
constexpr std::string_view kTotal = "#4c78a8";
constexpr int kRowHeight = 24;
// Parts of the waterfall's axis: enough that the round step leaves little room above the bars.
constexpr int kWaterfallTicks = 8;

// Round steps of about `count` parts covering [low, high].
double TickStep(double low, double high, int count) {
  // Takes the first of 1, 2, 2.5, 5 or 10 times a power of ten that is not below the raw step. For
  // 0 to 1365 in 8 parts the raw step is about 171, the power 100, and the result 200.
  double raw = (high - low) / count;
  // Written as a negation so that NaN is caught along with an empty range, before the logarithm.
  if (!(raw > 0)) return 1;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * mag >= raw) return m * mag;
  }
  return 10 * mag;
}

std::string TickText(double v, double step) {
  // A step of 0.1 gives one decimal and 0.05 gives two. The small subtraction keeps rounding noise
  // in the logarithm from adding a decimal at exact powers of ten.
  int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return GroupThousands(v, std::clamp(decimals, 0, 6));
}

}  // namespace

std::string WaterfallChart(const ChartFrame& frame, const std::vector<WaterfallBar>& bars,
                           std::string_view value_axis) {
  const double left = 90, right = 20, top = 22, plot_height = 260, bottom = 40;
  const int height = static_cast<int>(top + plot_height + bottom);
  const double plot_width = frame.width - left - right;
  // The running total before and after each bar.
  std::vector<std::pair<double, double>> spans;
  // Bars of total 100, step -20, step 5 and total 85 give the spans 0 to 100, 100 to 80, 80 to 85
  // and 0 to 85. A total resets the running value to its own figure; whether the steps add up to
  // it is not checked.
  double running = 0;
  // Starting both at zero keeps the axis line inside the range even when all bars lie on one side.
  double low = 0, high = 0;
  for (const WaterfallBar& b : bars) {
    // A total stands from the axis; a step from the running total.
    const double to = b.total ? b.value : running + b.value;
    const double from = b.total ? 0 : running;
    running = to;
    spans.emplace_back(from, to);
    low = std::min({low, from, to});
    high = std::max({high, from, to});
  }
  // The axis starts at zero, so that every bar's length is its value: a rise of a tenth looks
  // a tenth, however small the steps beside the totals.
  const double margin = (high - low) * 0.05 + 1e-9;
  double axis_low = low < 0 ? low - margin : 0, axis_high = high > 0 ? high + margin : 0;
  const double step = TickStep(axis_low, axis_high, kWaterfallTicks);
  // Widens the axis to whole steps, so zero falls on a grid line. A highest value of 1300 becomes
  // 1365 with the margin, and with a step of 200 the axis ends at 1400.
  axis_low = std::floor(axis_low / step) * step;
  axis_high = std::ceil(axis_high / step) * step;
  // SVG's y grows downwards, so larger values get smaller coordinates.
  auto y_of = [&](double v) {
    return top + plot_height - (v - axis_low) / (axis_high - axis_low) * plot_height;
  };
  std::string s = SvgOpen(frame.title, frame.width, height);
  // The half step of tolerance keeps the top grid line when repeated addition overshoots the end
  // slightly.
  for (double v = axis_low; v <= axis_high + step / 2; v += step) {
    s += SvgLine(left, y_of(v), frame.width - right, y_of(v), kSvgGridColor);
    s += SvgText(left - 6, y_of(v) + 4, TickText(v, step), "end");
  }
  const double slot = bars.empty() ? plot_width : plot_width / bars.size();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const WaterfallBar& b = bars[i];
    double x = left + i * slot + slot * 0.15, w = slot * 0.7;
    const auto [a, z] = spans[i];
    // The larger end is the upper edge whichever way the step goes, which keeps the rectangle's
    // height from turning negative.
    double y1 = y_of(std::max(a, z)), y2 = y_of(std::min(a, z));
    std::string_view color = b.total ? kTotal : (b.value >= 0 ? kRise : kFall);
    s += SvgRect(x, y1, w, std::max(1.0, y2 - y1), color, b.label + ": " + b.value_text);
    // The dashed line runs at the level where this bar ends, from its right edge to the left edge
    // of the next bar. The last bar has none.
    if (i + 1 < bars.size()) {
      s += SvgLine(x + w, y_of(z), x + slot, y_of(z), "#888", "stroke-dasharray=\"3 2\"");
    }
    s += SvgText(x + w / 2, y1 - 5, b.value_text, "middle");
    s += SvgText(x + w / 2, top + plot_height + 16, b.label, "middle", "font-size=\"11\"");
  }
  s += SvgLine(left, y_of(0), frame.width - right, y_of(0), "#888");
  s += SvgAxisTitle(18, top + plot_height / 2, value_axis, true);
  return s + SvgClose(frame.caption);
}

// Bars are scaled to the largest absolute value, so both sides share one scale and their lengths
// can be compared across zero.
std::string DivergingBarChart(const ChartFrame& frame, const std::vector<ChartBar>& rows,
                              std::string_view value_axis) {
  const double label_width = 330, right = 20, top = 8, bottom = 44;
  const int height = static_cast<int>(top + rows.size() * kRowHeight + bottom);
  double max = 0;
  for (const ChartBar& r : rows) max = std::max(max, std::fabs(r.value));
  // With only zero values, or no rows, this avoids dividing by zero; the bars then take their
  // minimum width.
  if (max == 0) max = 1;
  const double plot_left = label_width, plot_width = frame.width - label_width - right;
  const double zero = plot_left + plot_width / 2;
  // Room for the value texts beside the longest bars.
  const double half = plot_width / 2 - 70;
  std::string s = SvgOpen(frame.title, frame.width, height);
  const double base = top + rows.size() * kRowHeight;
  const double step = TickStep(0, max, 2);
  for (double v = -std::floor(max / step) * step; v <= max + step / 2; v += step) {
    // Uses the same scale as the bar widths below; change both together or the grid no longer
    // matches the bars.
    double x = zero + v / max * half;
    s += SvgLine(x, top, x, base, kSvgGridColor);
    s += SvgText(x, base + 14, TickText(v, step), "middle", "font-size=\"11\"");
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ChartBar& r = rows[i];
    double y = top + i * kRowHeight;
    double w = std::max(1.0, std::fabs(r.value) / max * half);
    // A rectangle is placed by its left edge, so a negative bar starts its own width before zero.
    // With a maximum of 200, a value of -50 covers the quarter of the left half next to the zero
    // line.
    double x = r.value >= 0 ? zero : zero - w;
    s += SvgText(label_width - 8, y + kRowHeight / 2.0 + 4, r.label, "end");
    s += SvgRect(x, y + 4, w, kRowHeight - 8, r.value >= 0 ? kRise : kFall,
                 r.label + ": " + r.value_text);
    // The text goes beyond the bar's outer end: to the right of a rise, and ending just left of a
    // fall, where x is already the outer edge.
    s += r.value >= 0 ? SvgText(x + w + 4, y + kRowHeight / 2.0 + 4, r.value_text, "start")
                      : SvgText(x - 4, y + kRowHeight / 2.0 + 4, r.value_text, "end");
  }
  s += SvgLine(zero, top, zero, base, "#555");
  s += SvgAxisTitle(plot_left + plot_width / 2, height - 8, value_axis);
  return s + SvgClose(frame.caption);
}

std::string HeatMap(const ChartFrame& frame, const std::vector<std::string>& row_labels,
                    const std::vector<std::string>& column_labels,
                    const std::vector<std::vector<std::int64_t>>& counts,
                    std::string_view row_axis, std::string_view column_axis) {
  const double left = 150, top = 58, cell_w = 96, cell_h = 40;
  // The drawing grows with the number of columns; the frame's width serves only as a minimum.
  const int width = static_cast<int>(left + cell_w * column_labels.size() + 20);
  const int height = static_cast<int>(top + cell_h * row_labels.size() + 12);
  std::int64_t max = 0;
  for (const auto& row : counts) {
    for (std::int64_t n : row) max = std::max(max, n);
  }
  std::string s = SvgOpen(frame.title, std::max(width, frame.width), height);
  s += SvgAxisTitle(left + cell_w * column_labels.size() / 2, 16, column_axis);
  s += SvgAxisTitle(18, top + cell_h * row_labels.size() / 2, row_axis, true);
  for (std::size_t c = 0; c < column_labels.size(); ++c) {
    s += SvgText(left + (c + 0.5) * cell_w, top - 10, column_labels[c], "middle",
                 "font-weight=\"bold\"");
  }
  for (std::size_t r = 0; r < row_labels.size(); ++r) {
    double y = top + r * cell_h;
    s += SvgText(left - 10, y + cell_h / 2 + 4, row_labels[r], "end", "font-weight=\"bold\"");
    for (std::size_t c = 0; c < column_labels.size(); ++c) {
      // The labels decide the size of the grid; a row or cell absent from the counts is shown as
      // 0.
      std::int64_t n = r < counts.size() && c < counts[r].size() ? counts[r][c] : 0;
      // Lightness by the square root of the share of the largest cell, so that small cells show.
      double share = max > 0 ? std::sqrt(static_cast<double>(n) / static_cast<double>(max)) : 0;
      // An empty cell gets lightness 97 and the largest 42. A cell with a quarter of the largest
      // count has share 0.5 and gets 70.
      int light = static_cast<int>(std::lround(97 - share * 55));
      std::string color = "hsl(212, 55%, " + std::to_string(light) + "%)";
      std::string tip = row_labels[r] + " → " + column_labels[c] + ": " + GroupThousands(n);
      s += SvgRect(left + c * cell_w + 1, y + 1, cell_w - 2, cell_h - 2, color, tip);
      // The number turns white on dark cells, from roughly 42 percent of the largest count
      // upwards.
      s += SvgText(left + (c + 0.5) * cell_w, y + cell_h / 2 + 5, GroupThousands(n), "middle",
                   light < 62 ? "style=\"fill:#fff\" font-weight=\"bold\"" : "font-weight=\"bold\"");
    }
  }
  return s + SvgClose(frame.caption);
}

}  // namespace korval
