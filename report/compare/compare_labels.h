// The words of the comparison's text and HTML forms in German and French. JSON keys and CSV
// columns stay English in both languages.
#pragma once

#include <string_view>

namespace korval {

struct CompareLabels {
  char language;
  std::string_view title;
  std::string_view old_file;  // "old file"
  std::string_view new_file;
  std::string_view old_short;  // column heads "old", "new", "change"
  std::string_view new_short;
  std::string_view change;
  std::string_view cases;
  std::string_view matched;
  std::string_view only_old;
  std::string_view only_new;
  std::string_view counts_title;
  std::string_view case_mix_title;
  std::string_view case_mix;
  std::string_view cmi;
  std::string_view part_group;      // through a change of final group
  std::string_view part_within;     // outlier class or weight within the same group
  std::string_view part_outlier;    //   of which: outlier class changed
  std::string_view part_weight;     //   of which: weight in the same class
  std::string_view part_only_old;   // cases only in the old file (taken away)
  std::string_view part_only_new;   // cases only in the new file (added)
  std::string_view total_change;
  std::string_view changes_title;
  std::string_view group_changed;
  std::string_view outlier_changed;
  std::string_view weight_changed;
  std::string_view mdc_changed;
  std::string_view trace_changed;
  std::string_view trace_changed_same_group;
  std::string_view changed_cases;
  std::string_view transitions_title;
  std::string_view from_group;
  std::string_view to_group;
  std::string_view case_mix_old;
  std::string_view case_mix_new;
  std::string_view outlier_title;
  std::string_view outlier_corner;  // "old \\ new"
  std::string_view mdc_title;
  std::string_view from_mdc;
  std::string_view to_mdc;
  std::string_view trace_title;
  std::string_view from_label;
  std::string_view to_label;
  std::string_view no_label;  // a case the SPG rules left in its grouper DRG
  std::string_view none;
  std::string_view more_rows;  // "%d more in the JSON and the CSV"
  std::string_view waterfall_title;
  std::string_view waterfall_axis;
  std::string_view transitions_chart;
  std::string_view transitions_axis;
  std::string_view heat_title;
  std::string_view heat_rows;  // axis titles of the heat map
  std::string_view heat_columns;
  std::string_view not_given;  // the layout does not carry it
  // Short names of the waterfall's steps.
  std::string_view step_group;
  std::string_view step_within;
  std::string_view step_only_old;
  std::string_view step_only_new;
  std::string_view one_case;        // "case", for a count of 1 ("1 Fall")
  std::string_view revenue_change;  // column head of the revenue change at a base rate
};

// The labels of `language`: 'F' French, anything else German.
const CompareLabels& CompareLabelsFor(char language);

}  // namespace korval
