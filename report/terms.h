// The words a report uses, explained once in its language: case mix, CMI, the major category,
// trim points and outlier classes, not groupable, SPG reassignment, and each SPG trace label that
// appears in the file, from the table of labels beside them (report/terms.cpp).
#pragma once

#include <string>
#include <vector>

#include "report/report_tables.h"

namespace korval {

// What the SPG trace label `label` (as SpgLabelWord writes it) says, in `language`: from the
// table of the rule sets' labels, else from its kind (a code list "L...", a table "T...").
std::string TraceLabelText(std::string_view label, char language);

// Two columns, term and explanation: the report's terms, the comparison's when `comparison`,
// then one row per label of `labels` (empty ones left out).
Table TermsTable(char language, bool comparison, const std::vector<std::string>& labels);

}  // namespace korval
