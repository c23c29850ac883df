/*
 * Renders the comparison as plain text: an underlined title, then ten tables in a fixed order,
 * ending in a single newline.
 */
#include "report/compare/compare_labels.h"
#include "report/compare/compare_output.h"
#include "report/compare/compare_tables.h"
#include "report/report_format.h"

namespace korval {

std::string CompareText(const Comparison& c, const ReportContext& context, char language) {
  const CompareLabels& l = CompareLabelsFor(language);
  const Labels& fl = LabelsFor(language);
  std::string out(l.title);
  // The underline is counted in display columns, not bytes, since an accented UTF-8 letter takes
  // two bytes but one column.
  out.append("\n").append(DisplayWidth(l.title), '=').append("\n");
  const std::optional<BaseRate>& rate = context.base_rate;
  for (const Table& t :
       {CompareFilesTable(c, l, fl), ContextTable(context, fl), CompareCountsTable(c, l),
        CaseMixTable(c, l, fl, rate), CaseMixPartsTable(c, l, rate), ChangesTable(c, l),
        GroupTransitionsTable(c, l, kShownTransitions, rate), OutlierMatrixTable(c, l, fl),
        MdcTransitionsTable(c, l), TraceTransitionsTable(c, l)}) {
    RenderTableText(t, out);
  }
  while (out.size() > 1 && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

}  // namespace korval
