// The forms of a comparison: text for people at the console, JSON for scripts, and the HTML page
// with its charts. All three read the same Comparison.
#pragma once

#include <string>

#include "report/compare/comparison.h"
#include "report/report_context.h"

namespace korval {

// Aligned text tables in `language` ('D' or 'F'), lines ending in "\n".
std::string CompareText(const Comparison& c, const ReportContext& context, char language);
// One JSON object (keys in English, texts in UTF-8); doc/korvalreport.md lists its members.
std::string CompareJson(const Comparison& c, const ReportContext& context);
// A self-contained HTML page (UTF-8, inline style and SVG charts, no scripts) in `language`.
std::string CompareHtml(const Comparison& c, const ReportContext& context, char language);

}  // namespace korval
