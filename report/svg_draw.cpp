/*
 * Writes the SVG elements from which the charts are put together, each function returning its
 * markup as a string. A chart is SvgOpen, then any number of elements, then SvgClose, since the
 * first leaves the figure and svg elements open for the last to close. Titles, captions, texts and
 * tooltips pass through HtmlEscape, while colours, anchors and `extra` are written unchanged and
 * must already be valid attribute text.
 */
#include "report/svg_draw.h"

#include "common/korval_global.h"
#include "report/report_format.h"

namespace korval {

std::string SvgNum(double v) { return FormatFixed(v, 1); }

std::string SvgOpen(std::string_view title, int width, int height) {
  std::string s =
      "<figure class=\"chart\"><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  // The viewBox repeats the width and height, so one drawing unit is one pixel at the natural
  // size.
  s +=
      std::to_string(width) + " " + std::to_string(height) + "\" width=\"" + std::to_string(width) +
      "\" height=\"" + std::to_string(height) +
      "\" role=\"img\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"12\">";
  s.append("<title>").append(HtmlEscape(title)).append("</title>");
  return s;
}

// `caption` may be empty where the heading above the chart says what it shows.
std::string SvgClose(std::string_view caption) {
  std::string s("</svg>");
  if (!caption.empty())
    s.append("<figcaption>").append(HtmlEscape(caption)).append("</figcaption>");
  return s.append("</figure>\n");
}

std::string SvgText(double x, double y, std::string_view text, std::string_view anchor,
                 std::string_view extra) {
  std::string s = "<text x=\"" + SvgNum(x) + "\" y=\"" + SvgNum(y) + "\" text-anchor=\"";
  s.append(anchor).append("\" fill=\"").append(kSvgTextColor).append("\"");
  if (!extra.empty()) s.append(" ").append(extra);
  s.append(">").append(HtmlEscape(text)).append("</text>");
  return s;
}

std::string SvgTextWithTooltip(double x, double y, std::string_view text, std::string_view anchor,
                               std::string_view tooltip) {
  std::string s = SvgText(x, y, text, anchor);
  if (tooltip.empty()) return s;
  // Relies on SvgText ending in exactly this closing tag: the title has to go inside the text
  // element to act as its tooltip.
  s.insert(s.size() - std::string_view("</text>").size(),
           "<title>" + HtmlEscape(tooltip) + "</title>");
  return s;
}

std::string SvgRect(double x, double y, double w, double h, std::string_view color,
                 std::string_view tooltip) {
  std::string s = "<rect x=\"" + SvgNum(x) + "\" y=\"" + SvgNum(y) + "\" width=\"" + SvgNum(w) +
                  "\" height=\"" + SvgNum(h) + "\" fill=\"";
  s.append(color).append("\">");
  // Boxes that are mere background pass an empty tooltip and get no title.
  if (!tooltip.empty()) s.append("<title>").append(HtmlEscape(tooltip)).append("</title>");
  return s.append("</rect>");
}

std::string SvgLine(double x1, double y1, double x2, double y2, std::string_view color,
                 std::string_view extra) {
  std::string s = "<line x1=\"" + SvgNum(x1) + "\" y1=\"" + SvgNum(y1) + "\" x2=\"" + SvgNum(x2) +
                  "\" y2=\"" + SvgNum(y2) + "\" stroke=\"";
  s.append(color).append("\"");
  if (!extra.empty()) s.append(" ").append(extra);
  return s + "/>";
}

std::string SvgAxisTitle(double x, double y, std::string_view text, bool vertical) {
  std::string extra = "font-style=\"italic\"";
  if (vertical) {
    // Turns the text about its own anchor point; as that is the text's middle, the title stays
    // centred on `y`.
    extra += " transform=\"rotate(-90 " + SvgNum(x) + " " + SvgNum(y) + ")\"";
  }
  return SvgText(x, y, text, "middle", extra);
}

}  // namespace korval
