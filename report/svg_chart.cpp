/*
 * Builds the report's charts as strings of SVG: works out pixel positions here and leaves the
 * markup to the functions of svg_draw. Each chart settles its height first, because SvgOpen writes
 * it ahead of the shapes, then appends shapes in painting order (SVG paints later elements over
 * earlier ones) and ends with SvgClose. The two bar charts share Bars, so their row labels must
 * keep to the same row height and starting offset as the bars. No state is kept between calls.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "report/svg_draw.h"

namespace korval {

namespace {

constexpr int kRowHeight = 22;
constexpr int kBarHeight = 15;

// Starts from 0, so an empty list or one without a positive value gives 0; callers check for that
// before they divide.
double MaxOf(const std::vector<ChartBar>& bars) {
  double m = 0;
  for (const ChartBar& b : bars) m = std::max(m, b.value);
  return m;
}

// Bars of one panel from x to x + width, one per row below `top`.
void Bars(std::string& s, const std::vector<ChartBar>& bars, double x, double width, int top,
          std::string_view color) {
  // The scale comes from this list alone, so two panels drawn by two calls are scaled separately.
  // With a width of 610 the room is 500: values of 40 and 10 become bars of 500 and 125 pixels.
  const double max = MaxOf(bars);
  // Room for the value text behind the longest bar.
  const double room = width - 110;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& b = bars[i];
    double y = top + static_cast<double>(i) * kRowHeight;
    double w = max > 0 ? std::max(0.0, b.value) / max * room : 0;
    // Keeps a tiny positive value visible and distinct from zero, which gets a box of no width.
    if (b.value > 0 && w < 1) w = 1;
    s += SvgRect(x, y + (kRowHeight - kBarHeight) / 2.0, w, kBarHeight,
              b.color.empty() ? color : std::string_view(b.color), b.label + ": " + b.value_text);
    s += SvgText(x + w + 5, y + kRowHeight / 2.0 + 4, b.value_text, "start");
  }
}

}  // namespace

std::string HorizontalBarChart(const ChartFrame& frame, const std::vector<ChartBar>& bars,
                               std::string_view color) {
  const int label_width = 110;
  const int axis = frame.value_axis.empty() ? 0 : 26;
  // Three bars with an axis title give 3 * 22 + 8 + 26 = 100 pixels; the axis line then stands at
  // 68 and the title's baseline at 94.
  const int height = static_cast<int>(bars.size()) * kRowHeight + 8 + axis;
  std::string s = SvgOpen(frame.title, frame.width, height);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    double y = static_cast<double>(i) * kRowHeight + kRowHeight / 2.0 + 4;
    s += SvgText(label_width - 8, y, bars[i].label, "end");
  }
  Bars(s, bars, label_width, frame.width - label_width, 0, color);
  if (axis > 0) {
    const double base = static_cast<double>(bars.size()) * kRowHeight + 2;
    s += SvgLine(label_width, base, frame.width - 10, base, "#888");
    s += SvgAxisTitle(label_width + (frame.width - label_width) / 2.0, height - 6,
                      frame.value_axis);
  }
  return s + SvgClose(frame.caption);
}

std::string PairedBarChart(const ChartFrame& frame, const std::vector<std::string>& labels,
                           const std::vector<std::string>& label_tooltips,
                           std::string_view left_title, const std::vector<ChartBar>& left,
                           std::string_view right_title, const std::vector<ChartBar>& right,
                           std::string_view left_axis, std::string_view right_axis,
                           int label_width) {
  const int head = 24;
  // A width of 720 with 160 for the labels gives panels of 280. The right one starts 10 further in
  // and is 10 narrower, so it still ends at the frame's edge: 450 + 270 = 720.
  const double panel = (frame.width - label_width) / 2.0;
  const int height = head + static_cast<int>(labels.size()) * kRowHeight + 8 + 26;
  std::string s = SvgOpen(frame.title, frame.width, height);
  s += SvgText(label_width, 15, left_title, "start", "font-weight=\"bold\"");
  s += SvgText(label_width + panel + 10, 15, right_title, "start", "font-weight=\"bold\"");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    double y = head + static_cast<double>(i) * kRowHeight;
    // The stripes go in before the bars, which they would cover otherwise.
    if (i % 2 == 0) s += SvgRect(0, y, frame.width, kRowHeight, "#f4f6f8", {});
    s += SvgTextWithTooltip(label_width - 8, y + kRowHeight / 2.0 + 4, labels[i], "end",
                            i < label_tooltips.size() ? label_tooltips[i] : std::string());
  }
  Bars(s, left, label_width, panel, head, "#4c78a8");
  Bars(s, right, label_width + panel + 10, panel - 10, head, "#54a24b");
  const double base = head + static_cast<double>(labels.size()) * kRowHeight + 2;
  s += SvgLine(label_width, base, label_width + panel - 10, base, "#888");
  s += SvgLine(label_width + panel + 10, base, frame.width - 10, base, "#888");
  s += SvgAxisTitle(label_width + panel / 2, height - 6, left_axis);
  s += SvgAxisTitle(label_width + panel * 1.5, height - 6, right_axis);
  return s + SvgClose(frame.caption);
}

std::string ColumnChart(const ChartFrame& frame, const std::vector<ChartBar>& columns,
                        const std::vector<std::string>& edge_labels,
                        const std::vector<ChartMark>& marks, const std::vector<ChartSpan>& spans,
                        std::string_view color) {
  const std::string_view axis_title = frame.category_axis;
  const double left = 80, right = 15, top = 24, plot_height = 220;
  // The row for edge labels is reserved even when there are none; spans and the axis title add one
  // row each. With all three the height is 24 + 220 + 66 + 6 = 316.
  const double bottom_labels = 22 + (spans.empty() ? 0 : 22) + (axis_title.empty() ? 0 : 22);
  const int height = static_cast<int>(top + plot_height + bottom_labels + 6);
  const double plot_width = frame.width - left - right;
  const double step = columns.empty() ? plot_width : plot_width / columns.size();
  const double base = top + plot_height;
  std::string s = SvgOpen(frame.title, frame.width, height);

  // A y axis of about four round steps.
  double max = MaxOf(columns);
  double tick = 1;
  if (max > 0) {
    // Takes the first of 1, 2, 5 or 10 times a power of ten that reaches a quarter of the maximum.
    // For 870 that quarter is 217.5, the power 100 and the step 500, so the axis ends at 1000; for
    // 37 the step is 10 and the axis ends at 40.
    double raw = max / 4;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
      tick = m * mag;
      if (tick >= raw) break;
    }
    // The labels are whole counts, so a step below 1 would repeat numbers: a maximum of 1 would
    // otherwise give 0.5.
    tick = std::max(tick, 1.0);
  }
  double top_value = max > 0 ? std::ceil(max / tick) * tick : 1;
  // The half step of tolerance keeps the top line when repeated addition drifts slightly past
  // top_value.
  for (double v = 0; v <= top_value + tick / 2; v += tick) {
    double y = base - v / top_value * plot_height;
    s += SvgLine(left, y, frame.width - right, y, kSvgGridColor);
    s += SvgText(left - 6, y + 4, GroupThousands(static_cast<std::int64_t>(std::llround(v))), "end");
  }

  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ChartBar& c = columns[i];
    double h = top_value > 0 ? std::max(0.0, c.value) / top_value * plot_height : 0;
    if (c.value > 0 && h < 1) h = 1;
    double x = left + static_cast<double>(i) * step;
    s += SvgRect(x + 1, base - h, step - 2, h, c.color.empty() ? color : std::string_view(c.color),
              c.label + ": " + c.value_text);
  }
  s += SvgLine(left, base, frame.width - right, base, "#888");

  // Edge labels: every one when they fit, else every second.
  std::size_t every = edge_labels.size() > 16 ? 2 : 1;
  // Sixteen labels are all drawn; 33 labels (32 columns) are drawn at boundaries 0, 2 and so on up
  // to 32.
  for (std::size_t i = 0; i < edge_labels.size(); i += every) {
    s += SvgText(left + static_cast<double>(i) * step, base + 15, edge_labels[i], "middle");
  }
  for (const ChartMark& m : marks) {
    // A mark may fall inside a column: an edge of 4.5 stands in the middle of the fifth.
    double x = left + m.edge * step;
    s += SvgLine(x, top - 6, x, base, "#555", "stroke-dasharray=\"4 3\"");
    s += SvgText(x, top - 10, m.label, "middle", "font-weight=\"bold\"");
  }
  double y = base + 15;
  for (const ChartSpan& sp : spans) {
    // Halving as a double centres odd spans too: a single column at index 3 is labelled at 3.5
    // steps.
    double x = left + (static_cast<double>(sp.first) + sp.count / 2.0) * step;
    // Without edge labels the names move up by 15 pixels into the space left free.
    s += SvgText(x, y + 22 - (edge_labels.empty() ? 15 : 0), sp.label, "middle");
  }
  if (!axis_title.empty()) s += SvgAxisTitle(left + plot_width / 2, height - 8, axis_title);
  if (!frame.value_axis.empty()) {
    s += SvgAxisTitle(16, top + plot_height / 2, frame.value_axis, true);
  }
  return s + SvgClose(frame.caption);
}

}  // namespace korval
