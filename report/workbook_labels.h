// The words of the workbooks in German and French: the sheets' names and the columns of the list
// sheets. The overview sheets take the words of the text and HTML reports (report/labels.h,
// report/compare/compare_labels.h); the sheet of all result fields keeps the fields' names of
// doc/result-files.md, as the CSV does.
#pragma once

#include <array>
#include <string_view>

namespace korval {

struct WorkbookLabels {
  // Sheets.
  std::string_view overview;
  std::string_view cases;
  std::string_view result_fields;
  std::string_view findings;
  std::string_view transitions;
  std::string_view outlier_classes;
  std::string_view category_and_path_changes;
  std::string_view changed_cases;

  // The cases sheet, one column each.
  std::string_view case_id;
  std::string_view line;
  std::string_view admission;
  std::string_view discharge;
  std::string_view final_group;
  std::string_view group_text;
  std::string_view grouper_drg;
  std::string_view mdc;
  std::string_view cost_weight_version;
  std::string_view cost_weight;
  std::string_view effective_cost_weight;
  std::string_view counted_weight;  // the weight the case counts with in the case mix
  std::string_view stay_days;
  std::string_view mean_stay;  // the group's mean stay, short as the trim points are
  std::string_view low_trim_point;
  std::string_view high_trim_point;
  std::string_view second_high_trim_point;
  std::string_view outlier_class;
  std::string_view status;
  std::string_view spg_label;
  std::string_view finding_count;
  std::string_view checks;
  std::string_view revenue;

  // The findings sheet, beside the findings tables' words.
  std::string_view field_id;

  // The changed cases of a comparison: the case, the files it is in, what changed, then each
  // figure old and new (the column's name and these words after it).
  std::string_view in_files;
  std::string_view changes;
  std::string_view old_suffix;
  std::string_view new_suffix;
  std::string_view weight_change;
  std::string_view revenue_change;
  std::array<std::string_view, 3> in_files_words;  // both, old only, new only
  // The kinds of change: group, outlier class, weight, category, SPG trace.
  std::array<std::string_view, 5> change_words;
  std::string_view notes;  // heading of the overview's notes
};

// The words of `language`: 'F' French, anything else German.
const WorkbookLabels& WorkbookLabelsFor(char language);

}  // namespace korval
