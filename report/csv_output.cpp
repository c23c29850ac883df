/*
 * Writes one CSV row per result record straight into the buffer of the staged file. Begin must
 * come first: it fixes the layout and writes the header, whose columns Add then has to fill in the
 * same order. Rows are built from single fields, runs of joined fields and groups of sub-fields,
 * and they share one flag that tells whether a separator is due. The buffer may be flushed after
 * each complete row, and Commit ends the work.
 */
#include "report/csv_output.h"

#include <array>
#include <cstring>
#include <utility>

#include "report/result_layout.h"

namespace korval {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The columns after the fields: what the report made of the case.
constexpr std::string_view kStatusColumn = "Status";
constexpr std::string_view kOutlierColumn = "OutlierClass";
constexpr std::string_view kLabelColumn = "SpgLabel";
constexpr std::string_view kWeightColumn = "CaseMixWeight";
constexpr std::string_view kFindingsColumn = "Findings";
constexpr std::string_view kRevenueColumn = "Revenue";  // with a base rate
// Short layouts: whether the row is a case line or one of its variants.
constexpr std::string_view kRecordColumn = "Record";

}  // namespace

// kGrouped leaves the switch instead of returning, so that a value outside the enumeration still
// gets a word.
std::string_view StatusWord(CaseStatus status) {
  switch (status) {
    case CaseStatus::kNotGroupable:
      return "not groupable";
    case CaseStatus::kReassignedBySpg:
      return "reassigned by SPG";
    case CaseStatus::kGrouped:
      break;
  }
  return "grouped";
}

// A class outside 1 to 4 gives an empty text, so the index stays within the array: 3 is "high
// outlier", 0 and 7 are empty.
std::string_view OutlierWord(int outlier_class) {
  static constexpr std::string_view kWords[] = {"", "inlier", "low outlier", "high outlier",
                                                "second high outlier"};
  return outlier_class >= 1 && outlier_class <= 4 ? kWords[outlier_class] : kWords[0];
}

// out_ refers to the buffer inside file_, so file_ must stay declared before it: members are
// initialised in the order of their declaration.
CsvOutput::CsvOutput(const std::string& path, const CsvDialect& dialect,
                     std::optional<BaseRate> rate)
    : file_(path, DashName::kStandardOutput),
      out_(file_.buffer()),
      dialect_(dialect),
      rate_(rate) {}

// Relies on first_in_row_ being set at each row start; otherwise a row would begin with a
// separator.
void CsvOutput::Separate() {
  if (!first_in_row_) out_.push_back(dialect_.separator);
  first_in_row_ = false;
}

void CsvOutput::Field(std::string_view cp1252) {
  Separate();
  AppendCsvField(cp1252, out_, dialect_);
}

void CsvOutput::Begin(ResultLayout layout, int /*case_fields*/) {
  layout_ = layout;
  first_in_row_ = true;
  if (dialect_.byte_order_mark) out_.append(kUtf8ByteOrderMark);
  if (layout == ResultLayout::kFull) {
    for (std::string_view c : FullLayoutColumns()) Field(c);
    // These names must keep the order in which AddStatus writes the values. The short layout below
    // has no label column, which is why AddStatus is told whether to write one.
    for (std::string_view c :
         {kStatusColumn, kOutlierColumn, kLabelColumn, kWeightColumn, kFindingsColumn}) {
      Field(c);
    }
  } else {
    Field(kRecordColumn);
    for (int f = 1; f <= kShortProfileFieldCount; ++f) Field(ShortFieldName(f));
    for (std::string_view c : {kStatusColumn, kOutlierColumn, kWeightColumn, kFindingsColumn}) {
      Field(c);
    }
  }
  if (rate_) Field(kRevenueColumn);
  out_.append(kLineEnd);
  file_.MaybeFlush();
}

void CsvOutput::AddStatus(const CaseFigures& f, bool with_label) {
  Field(StatusWord(f.status));
  Field(OutlierWord(f.outlier_class));
  if (with_label) Field(SpgLabelWord(f.spg_label_kind, f.spg_label));
  Field(f.weight_text);
  Field(f.findings);
  // Each case is rounded to centimes by itself, so this column need not add up to a total rounded
  // once.
  if (rate_) Field(FrancsPlain(RoundToCentimes(RevenueOf(f.weight_units, *rate_))));
}

// A run with n separators gives n + 1 fields, and an empty run gives one empty field. The quick
// way through AppendCsvRun is kept for comma output without the guard or shown controls.
void CsvOutput::Run(std::string_view run, char separator) {
  if (dialect_.separator != ',' || dialect_.guard_formulas || dialect_.show_controls) {
    // Field by field: each value is looked at for the guard.
    for (;;) {
      std::size_t end = run.find(separator);
      Field(run.substr(0, end));
      if (end == std::string_view::npos) return;
      run.remove_prefix(end + 1);
    }
  }
  Separate();
  AppendCsvRun(run, separator, out_);
}

// An empty group still has to fill its columns: for 4 sub-fields, Separate and 3 more separators
// make 4 empty fields. A group with content is not counted, so it must bring its full number of
// sub-fields or the later columns shift.
void CsvOutput::Group(std::string_view group, int sub_fields) {
  if (group.empty()) {
    Separate();
    out_.append(static_cast<std::size_t>(sub_fields - 1), dialect_.separator);
  } else {
    Run(group, kSubFieldSeparator);
  }
}

void CsvOutput::AddFull(const ResultRecord& r, const CaseFigures& f) {
  auto field = [&r](int number) { return r.Field(number); };
  // Fields 1 to 212 stand together in the line: one run.
  const char* first = r.case_fields.data();
  std::string_view last = field(kGroupAField - 1);
  // The length runs from the start of the line to the end of the last field before group A. This
  // needs Field to return views into case_fields itself, not copies.
  Run(std::string_view(first, static_cast<std::size_t>(last.data() + last.size() - first)), '|');
  Group(field(kGroupAField), kGroupASubCount);
  Group(field(kGroupBField), kGroupBSubCount);
  Field(field(kStayDaysText2Field));
  Group(field(kGroupCField), kGroupCSubCount);
  // The trace holds "^" of its own: one field.
  for (std::string_view v : f.group_d) Field(v);
  AddStatus(f, true);
}

void CsvOutput::AddShort(const ResultRecord& r, const CaseFigures& f) {
  auto at = [&r](int number) { return r.Field(number); };
  if (!r.variant) {
    // Kept for the variants that follow, so records must arrive in file order.
    case_id_.assign(at(kShortCaseIdField));
    Field("case");
    for (int n = 1; n <= kShortProfileFieldCount; ++n) {
      // When the record has an ordi line, its grouper DRG takes the place of the one in the case
      // line.
      Field(n == kShortGrouperDrgField && r.has_ordi_line ? r.ordi_grouper_drg : at(n));
    }
  } else {
    // A variant belongs to the case line before it.
    Field("variant");
    for (int n = 1; n <= kShortProfileFieldCount; ++n) {
      if (n == kShortCaseIdField) {
        Field(case_id_);
        continue;
      }
      std::string_view value;
      // A variant has fewer fields, at places of their own. kVariantPlaces maps them to the case
      // columns, and a column without an entry stays empty.
      for (const auto& [place, variant_field] : kVariantPlaces) {
        if (place == n) value = at(variant_field);
      }
      Field(value);
    }
  }
  AddStatus(f, false);
}

void CsvOutput::Add(const ResultRecord& record, const CaseFigures& f) {
  first_in_row_ = true;
  if (layout_ == ResultLayout::kFull) {
    AddFull(record, f);
  } else {
    AddShort(record, f);
  }
  out_.append(kLineEnd);
  file_.MaybeFlush();
}

void CsvOutput::Commit() { file_.Commit(); }

}  // namespace korval
