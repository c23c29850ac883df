// The words of the text and HTML reports in German and French. JSON keys and CSV columns stay
// the same in both languages, so that scripts do not depend on the language.
#pragma once

#include <array>
#include <string_view>

namespace korval {

struct Labels {
  char language;  // 'D' or 'F'
  std::string_view html_lang;
  std::string_view title;
  std::string_view result_file;
  std::string_view layout_full;   // "full result lines (217 fields)"
  std::string_view layout_short;  // "short layout, %d fields per case line" (%d: the count)
  std::string_view texts_in;      // "language of the texts"
  std::string_view language_names[2];
  std::string_view cost_weight_versions;
  std::string_view key_figures;
  std::string_view cases_read;
  std::string_view variants;
  std::string_view not_groupable;
  std::string_view reassigned;
  std::string_view case_mix;
  std::string_view case_mix_index;
  std::string_view without_effective_weight;
  std::string_view not_given;  // a figure that the layout does not carry
  std::string_view none;       // a table without rows

  std::string_view outlier_title;
  std::array<std::string_view, 5> outlier_names;  // [0] no class
  std::array<std::string_view, 5> outlier_short;
  std::array<std::string_view, 5> outlier_columns;  // table headers of the classes

  std::string_view stay_title;
  std::string_view mean_stay;
  std::string_view group_mean_stay;
  std::string_view stay_ratio;
  std::string_view cases_with_stay;
  std::string_view days;
  std::string_view mean_stay_card;  // the short forms on the key-figure cards
  std::string_view groups_card;

  std::string_view spg_title;
  std::string_view spg_label;
  std::string_view stored_code;
  std::string_view unreadable_trace;
  std::string_view transitions_title;
  std::string_view grouper_drg;
  std::string_view final_group;

  std::string_view top_cases_title;
  std::string_view top_case_mix_title;
  std::string_view group;
  std::string_view text;
  std::string_view mdc;
  std::string_view cases;
  std::string_view share;
  std::string_view cmi;
  std::string_view mean_stay_short;
  std::string_view group_mean_stay_short;

  std::string_view mdc_title;
  std::string_view no_mdc;

  std::string_view chart_outliers;
  std::string_view chart_mdc;
  std::string_view chart_weights;
  std::string_view chart_trim;
  std::string_view weight_axis;
  std::array<std::string_view, 4> trim_marks;  // low trim point, mean stay, high, second high
  std::string_view trim_skipped;
  std::string_view notes_title;
  std::string_view note_not_groupable;
  std::string_view note_reassigned;
  std::string_view note_case_mix;
  std::string_view note_language;
  std::string_view note_trim;

  // What was reported.
  std::string_view file_date;         // "date of the file"
  std::string_view program_versions;  // "written by"
  std::string_view grouper_versions;
  std::string_view report_made;
  std::string_view catalogue;
  std::string_view demonstration_note;  // the figures are for demonstration, not for billing

  // Axis titles with their units, and the stay chart in days.
  std::string_view axis_cases;
  std::string_view axis_case_mix;
  std::string_view axis_weight_classes;
  std::string_view axis_trim_stretches;
  std::string_view axis_stay_days;
  std::string_view chart_stay_days;
  std::string_view mean_days;  // "Ø %s days" under a trim-point mark
  std::string_view terms_title;

  // The care days and the day-mix index; the revenue at a base rate.
  std::string_view care_days;      // "care days"
  std::string_view day_mix_index;  // "day-mix index (DMI)"
  std::string_view dmi;            // its short form, a column head
  std::string_view base_rate;      // "base rate (CHF per cost weight 1.0)"
  std::string_view revenue;        // "revenue at the base rate (CHF)"
  std::string_view revenue_short;  // a column head
  std::string_view note_care_days;
  std::string_view note_revenue;
  // How a case came out: grouped, not groupable, reassigned by the SPG rules.
  std::array<std::string_view, 3> status_names;
  std::string_view stored_code_short;  // the trace label of the older rule sets' stored code
  std::string_view unreadable_short;
};

// The labels of `language`: 'F' or 'f' French, anything else German.
const Labels& LabelsFor(char language);

// The language of the labels for a requested letter: 'D' for 'D' or 'd', 'F' for 'F' or 'f',
// else (0, or a letter without labels) `fallback`.
char LabelLanguage(char requested, char fallback);

}  // namespace korval
