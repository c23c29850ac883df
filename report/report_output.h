// The three forms of the summary: text for people at the console, JSON for scripts, and the HTML
// report with its charts. All three read the same Summary; none reads the result file again.
#pragma once

#include <string>

#include "report/report_context.h"
#include "report/summary.h"

namespace korval {

// Aligned text tables in `language` ('D' or 'F'), lines ending in "\n".
std::string TextReport(const Summary& summary, const ReportContext& context, char language);
// One JSON object (keys in English, texts in UTF-8; written with nlohmann/json);
// doc/korvalreport.md lists its members.
std::string JsonReport(const Summary& summary, const ReportContext& context);
// A self-contained HTML page (UTF-8, inline style and SVG charts, no scripts) in `language`.
std::string HtmlReport(const Summary& summary, const ReportContext& context, char language);

}  // namespace korval
