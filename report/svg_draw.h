// The drawing words of the report's inline SVG charts: the frame of a chart, texts, boxes and
// lines, with coordinates written to one decimal. Texts passed in are UTF-8 and escaped here.
#pragma once

#include <string>
#include <string_view>

namespace korval {

inline constexpr std::string_view kSvgTextColor = "#333";
inline constexpr std::string_view kSvgGridColor = "#ddd";

// A coordinate: one decimal, "." as decimal point.
std::string SvgNum(double v);
// Opens a chart of `width` x `height` pixels in a <figure>, `title` read out by screen readers.
std::string SvgOpen(std::string_view title, int width, int height);
// Closes the chart; `caption` may be empty where the heading above it says what it shows.
std::string SvgClose(std::string_view caption);
std::string SvgText(double x, double y, std::string_view text, std::string_view anchor,
                    std::string_view extra = {});
// A text with a `tooltip` that shows when the pointer rests on it (the whole of a cut label).
std::string SvgTextWithTooltip(double x, double y, std::string_view text, std::string_view anchor,
                               std::string_view tooltip);
// A filled box; `tooltip` shows when the pointer rests on it.
std::string SvgRect(double x, double y, double w, double h, std::string_view color,
                    std::string_view tooltip);
std::string SvgLine(double x1, double y1, double x2, double y2, std::string_view color,
                    std::string_view extra = {});
// An axis title: horizontal under a plot centred at `x`, or, with `vertical`, turned to read
// upwards beside a plot centred at `y`.
std::string SvgAxisTitle(double x, double y, std::string_view text, bool vertical = false);

}  // namespace korval
