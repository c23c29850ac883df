/*
 * Writes the report as a workbook in three steps: the summary tables on an overview sheet, then
 * the cases and result fields from a second pass over the result file, then the findings from
 * their own file. In the second pass SummariseResultFile feeds CaseSheets record by record; Begin
 * sets the layout, and Add fills the shared id and values before AddFields and AddCase write their
 * rows. Headers and rows are built in separate functions and are matched by position alone. Commit
 * comes last, so an exception on the way skips it.
 */
#include "report/report_workbook.h"

#include <optional>

#include "common/workbook.h"
#include "lookup/cp1252.h"
#include "report/check_words.h"
#include "report/compare/compare_case.h"
#include "report/csv_output.h"
#include "report/findings_tables.h"
#include "report/korval_report.h"
#include "report/result_layout.h"
#include "report/workbook_cells.h"
#include "report/workbook_labels.h"

namespace korval {

namespace {

// Cells of a workbook hold at most a million rows: beyond a few million cells the workbook's
// parts are written in the zip format's large form.
constexpr std::int64_t kLargeCells = 20'000'000;

// The columns the CSV adds after the fields, and the revenue with a base rate.
constexpr std::string_view kStatusColumns[] = {"Status", "OutlierClass", "SpgLabel",
                                               "CaseMixWeight", "Findings"};
// The short layout has no trace field, hence no SpgLabel; AddFields leaves out the same value,
// which keeps header and rows aligned.
constexpr std::string_view kShortStatusColumns[] = {"Status", "OutlierClass", "CaseMixWeight",
                                                    "Findings"};
constexpr std::string_view kRevenueColumn = "Revenue";
// First column of the short layout, holding the word "case" or "variant".
constexpr std::string_view kRecordColumn = "Record";

// The cases' sheets and the sheets of all result fields, filled record by record.
class CaseSheets : public RecordSink {
 public:
  // The row counts differ because variants are listed among the result fields but not among the
  // cases: 100 cases with 250 variants give 100 and 350 rows.
  CaseSheets(Workbook& book, const Summary& summary, const ReportContext& context, char language)
      : l_(LabelsFor(language)),
        w_(WorkbookLabelsFor(language)),
        rate_(context.base_rate),
        with_findings_(summary.findings.has_value()),
        cases_(book, w_.cases, CaseHeader(), 1, summary.total.cases),
        fields_(book, w_.result_fields, FieldHeader(summary.layout), 0,
                summary.total.cases + summary.variants) {}

  void Begin(ResultLayout layout, int) override { layout_ = layout; }

  void Add(const ResultRecord& record, const CaseFigures& f) override {
    // A variant keeps the id set by the case before it, so variants must arrive after their case.
    if (!record.variant) case_id_ = CaseIdOf(record);
    // values_ holds views, not copies. They are refilled for each record and used up by both row
    // writers before Add returns.
    RecordValues(record, f, case_id_, values_);
    AddFields(record, f);
    if (!record.variant) AddCase(record, f);
  }

 private:
  // Twenty-two columns, plus the revenue with a base rate. AddCase writes its cells in this order,
  // so a column has to be added in both places.
  std::vector<std::string> CaseHeader() const {
    std::vector<std::string> h;
    for (std::string_view name : {w_.case_id,
                                  w_.line,
                                  w_.admission,
                                  w_.discharge,
                                  w_.final_group,
                                  w_.group_text,
                                  w_.grouper_drg,
                                  w_.mdc,
                                  w_.cost_weight_version,
                                  w_.cost_weight,
                                  w_.effective_cost_weight,
                                  w_.counted_weight,
                                  w_.stay_days,
                                  w_.mean_stay,
                                  w_.low_trim_point,
                                  w_.high_trim_point,
                                  w_.second_high_trim_point,
                                  w_.outlier_class,
                                  w_.status,
                                  w_.spg_label,
                                  w_.finding_count,
                                  w_.checks}) {
      h.emplace_back(name);
    }
    if (rate_) h.emplace_back(w_.revenue);
    return h;
  }

  // Runs during construction, before layout_ is initialised, and so takes the layout as an
  // argument. It records a cell kind with each name, so that position c in AddFields finds the
  // kind of its own column.
  std::vector<std::string> FieldHeader(ResultLayout layout) {
    std::vector<std::string> h;
    auto add = [&h, this](std::string_view name) {
      h.emplace_back(name);
      kinds_.push_back(KindOfColumn(name));
    };
    if (layout == ResultLayout::kFull) {
      for (std::string_view name : FullLayoutColumns()) add(name);
      for (std::string_view name : kStatusColumns) add(name);
    } else {
      add(kRecordColumn);
      for (int n = 1; n <= kShortProfileFieldCount; ++n) add(ShortFieldName(n));
      for (std::string_view name : kShortStatusColumns) add(name);
    }
    if (rate_) add(kRevenueColumn);
    return h;
  }

  // Reuses one buffer to spare an allocation per cell. The result is valid until the next call, so
  // a caller must write the cell before converting another value.
  const std::string& Utf8(std::string_view cp1252) {
    text_.clear();
    AppendCp1252AsUtf8(cp1252, text_);
    return text_;
  }

  // Needs a base rate: both callers test rate_ first, since dereferencing an empty optional is
  // undefined. Rounding is per case, so this column's sum can differ by centimes from the revenue
  // on the overview.
  std::int64_t RevenueCentimes(const CaseFigures& f) const {
    return RoundToCentimes(RevenueOf(f.weight_units, *rate_));
  }

  void AddFields(const ResultRecord& record, const CaseFigures& f) {
    const auto [sheet, row] = fields_.NextRow();
    std::uint16_t c = 0;
    auto put = [&](std::string_view cp1252) {
      // The index c must stay within kinds_, so the values put here have to match the names given
      // by FieldHeader in number as well as in order.
      FieldCell(*sheet, row, c, Utf8(cp1252), kinds_[c]);
      ++c;
    };
    if (layout_ == ResultLayout::kShort) put(record.variant ? "variant" : "case");
    for (std::string_view v : values_) put(v);
    put(StatusWord(f.status));
    put(OutlierWord(f.outlier_class));
    if (layout_ == ResultLayout::kFull) put(SpgLabelWord(f.spg_label_kind, f.spg_label));
    put(f.weight_text);
    put(f.findings);
    if (rate_) sheet->Number(row, c, FrancsValue(RevenueCentimes(f)), 2, true);
  }

  // The trace label of a reassigned case in UTF-8: the label itself, or what stands for one.
  std::string_view Label(const CaseFigures& f) {
    // The two fixed words come from the labels and are UTF-8 already; converting them again would
    // garble accented letters. The other result points into the buffer of Utf8, so it has to be
    // written before the next conversion.
    switch (f.spg_label_kind) {
      case SpgLabelKind::kStoredCode:
        return l_.stored_code_short;
      case SpgLabelKind::kUnreadable:
        return l_.unreadable_short;
      case SpgLabelKind::kLabel:
      case SpgLabelKind::kNone:
        break;
    }
    return Utf8(f.spg_label);
  }

  void AddCase(const ResultRecord& record, const CaseFigures& f) {
    const auto [sheet, row] = cases_.NextRow();
    const bool full = layout_ == ResultLayout::kFull;
    std::uint16_t c = 0;
    auto put = [&](std::string_view cp1252, CellKind kind) {
      FieldCell(*sheet, row, c++, Utf8(cp1252), kind);
    };
    // Picks the field number for the layout at hand, as the same figure stands at different places
    // in the two.
    auto field = [&](int full_field, int short_field) {
      return full ? record.Field(full_field) : record.Field(short_field);
    };
    put(case_id_, CellKind::kText);
    sheet->Number(row, c++, static_cast<double>(record.line), 0);
    // The short layout has no dates. Empty values are put all the same, so that the later cells
    // stay under their headers.
    put(full ? values_[kAdmissionDateIndex] : std::string_view(), CellKind::kDate);
    put(full ? values_[kDischargeDateIndex] : std::string_view(), CellKind::kDate);
    put(f.final_drg, CellKind::kText);
    put(f.group_text, CellKind::kText);
    put(f.grouper_drg, CellKind::kText);
    put(f.mdc, CellKind::kText);
    put(f.cost_weight_version, CellKind::kText);
    put(f.cost_weight_text, CellKind::kWeight);
    // Left empty when the case has no effective weight, while the next column shows the counted
    // weight either way. The two columns together tell whether the counted weight was the
    // effective one.
    put(f.has_effective_weight ? f.weight_text : std::string_view(), CellKind::kWeight);
    put(f.weight_text, CellKind::kWeight);
    put(field(kStayDaysField, kShortStayDaysField), CellKind::kNumber);
    put(f.mean_stay_text, CellKind::kNumber);
    // In the full layout the trim points are parts of group A; in the short one they are fields of
    // their own.
    put(full ? f.group_a[kALowTrimPoint] : record.Field(kShortLowTrimPointField),
        CellKind::kNumber);
    put(full ? f.group_a[kAHighTrimPoint] : record.Field(kShortHighTrimPointField),
        CellKind::kNumber);
    put(full ? f.group_a[kASecondHighTrimPoint] : record.Field(kShortSecondHighTrimPointField),
        CellKind::kNumber);
    sheet->Text(row, c++,
                f.outlier_class > 0 ? l_.outlier_short[static_cast<std::size_t>(f.outlier_class)]
                                    : std::string_view());
    sheet->Text(row, c++, l_.status_names[static_cast<std::size_t>(f.status)]);
    sheet->Text(row, c++, Label(f));
    if (with_findings_) sheet->Number(row, c, static_cast<double>(f.findings_count), 0);
    // Moves on even when there were no findings to count, otherwise the checks would land in the
    // count's column.
    ++c;
    put(f.findings, CellKind::kText);
    if (rate_) sheet->Number(row, c, FrancsValue(RevenueCentimes(f)), 2, true);
  }

  // Fields 16 and 26 among the values of a full line.
  static constexpr std::size_t kAdmissionDateIndex = 15;
  // An index is the field number less one: 26 - 1 = 25. This holds because the group fields, which
  // spread over several columns, come later; the first of them is field 213.
  static constexpr std::size_t kDischargeDateIndex = 25;

  // The order of these members matters, as C++ initialises them as declared. CaseHeader and
  // FieldHeader read w_ and rate_, and FieldHeader fills kinds_, so these must stand before cases_
  // and fields_.
  const Labels& l_;
  const WorkbookLabels& w_;
  std::optional<BaseRate> rate_;
  bool with_findings_;
  std::vector<CellKind> kinds_;
  SheetList cases_;
  SheetList fields_;
  ResultLayout layout_ = ResultLayout::kFull;
  std::string case_id_;
  std::vector<std::string_view> values_;
  std::string text_;
};

// The tables of the groups and of the categories stand one below the other and share the
// sheet's columns: each with its code first, the twelve figures, the group's category (empty for
// a category), the text last. The rank of a top group is its row.
Table GroupsInColumns(Table t) {
  // Needs a header and rows that start with the rank, as GroupsTable builds them; erasing from an
  // empty vector would be undefined.
  t.header.erase(t.header.begin());
  t.right.erase(t.right.begin());
  for (std::vector<TableCell>& cells : t.rows) cells.erase(cells.begin());
  return t;
}

// Without a base rate MdcTable has 13 columns: code, eleven figures, text. The empty one goes in
// at index 12, before the text, and makes 14, the number GroupsInColumns leaves of its 15.
Table CategoriesInColumns(Table t) {
  const std::size_t text = t.header.size() - 1;
  t.header.insert(t.header.begin() + static_cast<std::ptrdiff_t>(text), std::string());
  t.right.insert(t.right.begin() + static_cast<std::ptrdiff_t>(text), false);
  for (std::vector<TableCell>& cells : t.rows) {
    // A row too short to have a text cell is left alone, as the insert position could lie beyond
    // its end.
    if (cells.size() > text) {
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(text), TableCell());
    }
  }
  return t;
}

void Overview(WorkbookSheet& sheet, const Summary& s, const ReportContext& context, char language) {
  const Labels& l = LabelsFor(language);
  const std::optional<BaseRate>& rate = context.base_rate;
  std::uint32_t row = 0;
  sheet.Note(row++, 0, l.title, CellStyle::kTitle);
  if (context.demonstration) sheet.Note(row++, 0, l.demonstration_note, CellStyle::kBold);
  ++row;
  for (const Table& t :
       {FileTable(s, l), ContextTable(context, l), KeyFiguresTable(s, l, rate),
        OutlierTable(s, l, rate), StayTable(s, l), CategoriesInColumns(MdcTable(s, l, rate)),
        GroupsInColumns(TopGroupsTable(s, l, false, rate)),
        GroupsInColumns(TopGroupsTable(s, l, true, rate)), SpgLabelTable(s, l),
        TransitionTable(s, l)}) {
    TableCells(sheet, row, t);
  }
  // Takes only the counts; the single findings get their own sheets.
  if (s.findings) TableCells(sheet, row, FindingsTables(*s.findings, language).counts);
  sheet.Note(row++, 0, WorkbookLabelsFor(language).notes, CellStyle::kBold);
  NoteLines(sheet, row, l.note_care_days);
  if (rate) NoteLines(sheet, row, l.note_revenue);
}

void FindingsSheets(Workbook& book, const FindingsOverview& findings, char language) {
  const WorkbookLabels& w = WorkbookLabelsFor(language);
  const FindingsWords& fw = FindingsWordsFor(language);
  std::vector<std::string> header;
  for (std::string_view name : {fw.case_id, fw.line, fw.field, w.field_id, fw.value, fw.check,
                                fw.check_id, fw.severity, fw.note}) {
    header.emplace_back(name);
  }
  SheetList list(book, w.findings, std::move(header), 1, findings.rows());
  FindingsReader reader(findings.file);
  FindingRow r;
  // Reads and writes one finding at a time, so the list is never held in memory as a whole.
  while (reader.Next(r)) {
    const auto [sheet, row] = list.NextRow();
    std::uint16_t c = 0;
    sheet->Text(row, c++, r.case_id);
    // A finding without a line number leaves the cell empty instead of showing 0; the column is
    // counted either way.
    if (r.line > 0) sheet->Number(row, c, static_cast<double>(r.line), 0);
    ++c;
    // Field and check appear twice, in words for the reader and as the raw id, which stays the
    // same in both languages and suits filtering.
    sheet->Text(row, c++, FindingField(r.field, language));
    sheet->Text(row, c++, r.field);
    sheet->Text(row, c++, r.value);
    sheet->Text(row, c++, CheckName(r.check, language));
    sheet->Text(row, c++, r.check);
    sheet->Text(row, c++, SeverityName(r.severity, language));
    sheet->Text(row, c++, FindingNote(r.check, r.note, language));
  }
}

}  // namespace

void WriteReportWorkbook(const std::string& result_file, const Summary& summary,
                         const ReportContext& context, char language, const std::string& path) {
  const Labels& l = LabelsFor(language);
  const std::int64_t records = summary.total.cases + summary.variants;
  // The size is estimated from the records: 217 fields and 32 further cells make 249 per record,
  // so the large form starts at 80'322 records.
  Workbook book(path, DashName::kStandardOutput,
                {std::string(l.title) + " - " + summary.file, context.made_time,
                 records * (kFullFieldCount + 32) > kLargeCells});
  Overview(book.AddSheet(WorkbookLabelsFor(language).overview), summary, context, language);
  {
    // The inner block ends the life of both sheet lists before the findings sheets are begun and
    // the book is committed.
    CaseSheets sheets(book, summary, context, language);
    SummariseResultFile(result_file, &sheets, false);
  }
  if (summary.findings) FindingsSheets(book, *summary.findings, language);
  book.Commit();
}

}  // namespace korval
