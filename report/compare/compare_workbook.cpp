/*
 * Fills a workbook sheet by sheet from a finished comparison and commits it at the end. The
 * overview, outlier and path sheets reuse the tables of the text form, while transitions and
 * changed cases are written row by row through a sheet list. The comparison keeps no individual
 * cases, so the changed ones come from a second run over both input files, with ChangedCases as
 * its sink. A base rate in the context adds revenue columns.
 */
#include "report/compare/compare_workbook.h"

#include <optional>

#include "common/workbook.h"
#include "lookup/cp1252.h"
#include "report/compare/compare_labels.h"
#include "report/compare/compare_tables.h"
#include "report/workbook_cells.h"
#include "report/workbook_labels.h"

namespace korval {

namespace {

constexpr int kWeightDecimals = kWeightCellDecimals;

// The changed cases, old and new side by side, as the comparison hands them on.
class ChangedCases : public ChangeSink {
 public:
  // Header() reads w_ and rate_ while list_ is being built, so list_ must stay declared after both
  // of them.
  ChangedCases(Workbook& book, const Comparison& c, const ReportContext& context, char language)
      : l_(LabelsFor(language)),
        w_(WorkbookLabelsFor(language)),
        rate_(context.base_rate),
        list_(book, w_.changed_cases, Header(), 1, c.changed_cases) {}

  // Writes one row, with `c` as the running column: 26 columns, or 29 with a base rate. The pool
  // indexes in both cases belong to the comparison now running, so their texts are looked up in
  // the `pools` passed in, not in those of the comparison given to the constructor.
  void Add(std::string_view id, const CompareCase* o, const CompareCase* n, unsigned changes,
           const ComparePools& pools) override {
    const auto [sheet, row] = list_.NextRow();
    std::uint16_t c = 0;
    text_.clear();
    AppendCp1252AsUtf8(id, text_);
    sheet->Text(row, c++, text_);
    // Word 0 stands for a case in both files, 1 for old only, 2 for new only.
    sheet->Text(row, c++,
                w_.in_files_words[o != nullptr && n != nullptr ? 0
                                  : o != nullptr               ? 1
                                                               : 2]);
    sheet->Text(row, c++, ChangeWords(changes));
    // Each figure old, then new; a side the case is not in stays empty.
    auto both = [&](auto write) {
      // The column advances even when a side is missing or its writer leaves the cell empty, which
      // keeps later figures under their headings. For a case only in the new file, the first pair
      // leaves column 3 empty and writes column 4.
      for (const CompareCase* side : {o, n}) {
        if (side != nullptr) write(*side, c);
        ++c;
      }
    };
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Number(row, col, static_cast<double>(k.line), 0);
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.groups.Utf8(k.final_group));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.groups.Description(k.final_group));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.groups.Utf8(k.grouper_drg));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.mdcs.Utf8(k.mdc));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      // Class 0 means no class and leaves the cell empty.
      if (k.outlier_class > 0) sheet->Text(row, col, l_.outlier_short[k.outlier_class]);
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Number(row, col, WeightValue(k.weight), kWeightDecimals);
    });
    // An absent side counts as weight 0, so an old-only case of weight 1.2 shows a change of -1.2.
    const WeightSum old_weight = o != nullptr ? o->weight : 0;
    const WeightSum new_weight = n != nullptr ? n->weight : 0;
    sheet->Number(row, c++, WeightValue(new_weight - old_weight), kWeightDecimals);
    both([&](const CompareCase& k, std::uint16_t col) {
      // A negative stay counts as no figure; a stay of 0 is written.
      if (k.stay >= 0) sheet->Number(row, col, k.stay, 0);
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.labels.Utf8(k.label));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, pools.versions.Utf8(k.version));
    });
    both([&](const CompareCase& k, std::uint16_t col) {
      sheet->Text(row, col, l_.status_names[static_cast<std::size_t>(k.status)]);
    });
    if (rate_) {
      const BaseRate rate = *rate_;
      both([&](const CompareCase& k, std::uint16_t col) {
        sheet->Number(row, col, FrancsValue(RoundToCentimes(RevenueOf(k.weight, rate))), 2, true);
      });
      sheet->Number(row, c++, FrancsValue(RevenueChangeOf(old_weight, new_weight, rate)), 2, true);
    }
  }

 private:
  // Names the columns in the exact order in which Add writes them; a column added, moved or made
  // conditional here needs the same step there.
  std::vector<std::string> Header() const {
    std::vector<std::string> h = {std::string(w_.case_id), std::string(w_.in_files),
                                  std::string(w_.changes)};
    auto pair = [&](std::string_view name) {
      h.push_back(std::string(name) + std::string(w_.old_suffix));
      h.push_back(std::string(name) + std::string(w_.new_suffix));
    };
    for (std::string_view name : {w_.line, w_.final_group, w_.group_text, w_.grouper_drg, w_.mdc,
                                  w_.outlier_class, w_.counted_weight}) {
      pair(name);
    }
    h.emplace_back(w_.weight_change);
    for (std::string_view name : {w_.stay_days, w_.spg_label, w_.cost_weight_version, w_.status}) {
      pair(name);
    }
    if (rate_) {
      pair(w_.revenue);
      h.emplace_back(w_.revenue_change);
    }
    return h;
  }

  // Joins the words of the set bits with commas: a changed group and weight give words 0 and 2.
  // The order of kBits must match that of change_words. A case in one file only arrives without
  // bits and gets an empty text.
  std::string ChangeWords(unsigned changes) const {
    static constexpr unsigned kBits[] = {kChangedGroup, kChangedOutlierClass, kChangedWeight,
                                         kChangedMdc, kChangedTrace};
    std::string text;
    for (std::size_t i = 0; i < std::size(kBits); ++i) {
      if ((changes & kBits[i]) == 0) continue;
      if (!text.empty()) text += ", ";
      text += w_.change_words[i];
    }
    return text;
  }

  const Labels& l_;
  const WorkbookLabels& w_;
  std::optional<BaseRate> rate_;
  SheetList list_;
  std::string text_;
};

void Overview(WorkbookSheet& sheet, const Comparison& c, const ReportContext& context,
              char language) {
  const CompareLabels& l = CompareLabelsFor(language);
  const Labels& fl = LabelsFor(language);
  const std::optional<BaseRate>& rate = context.base_rate;
  std::uint32_t row = 0;
  sheet.Note(row++, 0, l.title, CellStyle::kTitle);
  if (context.demonstration) sheet.Note(row++, 0, fl.demonstration_note, CellStyle::kBold);
  ++row;
  // The parts table is held in a variable so that its title can be replaced before it joins the
  // list.
  Table parts = CaseMixPartsTable(c, l, rate);
  parts.title = l.waterfall_title;
  for (const Table& t :
       {CompareFilesTable(c, l, fl), ContextTable(context, fl), CompareCountsTable(c, l),
        CaseMixTable(c, l, fl, rate), parts, ChangesTable(c, l)}) {
    TableCells(sheet, row, t);
  }
  sheet.Note(row++, 0, WorkbookLabelsFor(language).notes, CellStyle::kBold);
  NoteLines(sheet, row, fl.note_care_days);
  if (rate) NoteLines(sheet, row, fl.note_revenue);
}

// Lists all group transitions, without the kShownTransitions limit of the text form, in the order
// the comparison sorted them.
void TransitionsSheet(Workbook& book, const Comparison& c, const ReportContext& context,
                      char language) {
  const CompareLabels& l = CompareLabelsFor(language);
  const WorkbookLabels& w = WorkbookLabelsFor(language);
  const std::optional<BaseRate>& rate = context.base_rate;
  std::vector<std::string> header;
  for (std::string_view name : {l.from_group, w.group_text, l.to_group, w.group_text, l.cases,
                                l.case_mix_old, l.case_mix_new, l.change}) {
    header.emplace_back(name);
  }
  // Both description columns start with the same name; the suffixes tell the old group's from the
  // new group's.
  header[1] += w.old_suffix;
  header[3] += w.new_suffix;
  if (rate) header.emplace_back(l.revenue_change);
  SheetList list(book, w.transitions, std::move(header), 0,
                 static_cast<std::int64_t>(c.group_transitions.size()));
  for (const CompareTransition& t : c.group_transitions) {
    const auto [sheet, row] = list.NextRow();
    const ValuePool& groups = c.pools.groups;
    sheet->Text(row, 0, groups.Utf8(t.from));
    sheet->Text(row, 1, groups.Description(t.from));
    sheet->Text(row, 2, groups.Utf8(t.to));
    sheet->Text(row, 3, groups.Description(t.to));
    sheet->Number(row, 4, static_cast<double>(t.cases), 0, true);
    sheet->Number(row, 5, WeightValue(t.case_mix_old), kWeightDecimals, true);
    sheet->Number(row, 6, WeightValue(t.case_mix_new), kWeightDecimals, true);
    sheet->Number(row, 7, WeightValue(t.Change()), kWeightDecimals, true);
    if (rate) {
      sheet->Number(row, 8, FrancsValue(RevenueChangeOf(t.case_mix_old, t.case_mix_new, *rate)), 2,
                    true);
    }
  }
}

}  // namespace

// Adds the sheets in their reading order. An exception from any step, the second read of the files
// included, leaves before Commit.
void WriteCompareWorkbook(const std::string& old_path, const std::string& new_path,
                          const Comparison& c, const ReportContext& context, char language,
                          const std::string& path) {
  const CompareLabels& l = CompareLabelsFor(language);
  Workbook book(path, DashName::kStandardOutput,
                {std::string(l.title) + " - " + c.new_file.file, context.made_time,
                 c.changed_cases > 500'000});
  Overview(book.AddSheet(WorkbookLabelsFor(language).overview), c, context, language);
  TransitionsSheet(book, c, context, language);
  WorkbookSheet& outliers = book.AddSheet(WorkbookLabelsFor(language).outlier_classes);
  std::uint32_t row = 0;
  TableCells(outliers, row, OutlierMatrixTable(c, l, LabelsFor(language)));
  // The changes of category and of SPG path, whose named categories and labels would widen the
  // overview's columns.
  WorkbookSheet& paths = book.AddSheet(WorkbookLabelsFor(language).category_and_path_changes);
  row = 0;
  TableCells(paths, row, MdcTransitionsTable(c, l));
  TableCells(paths, row, TraceTransitionsTable(c, l));
  {
    // Runs the comparison again for the sink alone: its result is dropped and its progress line is
    // off. The block ends the sink, and the sheet list it owns, before the workbook is committed.
    ChangedCases changed(book, c, context, language);
    CompareResultFiles(old_path, new_path, &changed, false);
  }
  book.Commit();
}

}  // namespace korval
