#include "csv/findings_format.h"

#include "csv/csv_fields.h"

namespace korval {

bool NeedsFormulaGuard(std::string_view text) {
  const std::size_t quotes = text.find_first_not_of('\'');
  return quotes != std::string_view::npos && LooksLikeFormula(text.substr(quotes));
}

std::string GuardFormula(std::string_view text) {
  std::string guarded(NeedsFormulaGuard(text) ? "'" : "");
  guarded.append(text);
  return guarded;
}

std::string FindingsCountsText(std::int64_t cases, std::int64_t errors, std::int64_t warnings) {
  return std::to_string(cases) + std::string(kFindingsCountsWords) + std::to_string(errors) +
         " errors, " + std::to_string(warnings) + " warnings)";
}

void UnguardFormula(std::string& text) {
  // Only the writer's own guard goes: a "'" before a text that needs one. A formula without it
  // (a file of an earlier engine) stays as it stands.
  if (text.starts_with('\'') && NeedsFormulaGuard(text)) text.erase(0, 1);
}

}  // namespace korval
