/*
 * Builds the key of a group's row and copies that row's columns into the case record, fetching the
 * row once per call.
 */
#include "engine/drg_row.h"

#include "lookup/column_lookup.h"

namespace korval {

void DrgRowKey(std::string& key, std::string_view cost_weight_version, std::string_view group) {
  key.assign(cost_weight_version).append("#").append(group);
}

// The row is looked up once and its columns read from it by the rules of LookupColumn; an absent
// row gives every column empty.
void ReadDrgAttributes1And3(IndexHandle drg, std::string_view key, TSPGRec& rec) {
  RowView row;
  ReadMPIndex_GetRow(drg, key, row);
  rec.DrgAttribute1 = ColumnOf(row, 1, 'D');
  rec.DrgAttribute3 = ColumnOf(row, 3, 'D');
}

void FillDrgAttributes(IndexHandle drg, std::string_view key, char language, TSPGRec& rec) {
  RowView row;
  ReadMPIndex_GetRow(drg, key, row);
  rec.DrgAttribute1 = ColumnOf(row, 1, 'D');
  rec.DrgAttribute2 = ColumnOf(row, 2, 'D');
  rec.DrgAttribute3 = ColumnOf(row, 3, 'D');
  // Text columns take the case's language; codes and figures pass 'D', as another language would
  // read the column to the right.
  rec.DrgText = ColumnOf(row, 4, language);
  rec.DrgText2 = ColumnOf(row, 6, language);
  rec.CostWeight = ColumnOf(row, 8, 'D');
  for (int i = 0; i < kCostWeightParams; ++i) {
    rec.CostWeightParams[static_cast<std::size_t>(i)] = ColumnOf(row, 9 + i, 'D');
  }
  rec.DrgAttribute15 = ColumnOf(row, 15, 'D');
  rec.DrgAttribute14Text = ColumnOf(row, 14, language);
  // An entry spans three columns: code, text, text in the other language. Entry 1 takes its code
  // from 21 and its text from 22, or 23 when the language is not 'D'.
  for (int i = 0; i < kDrgCodeTexts; ++i) {
    TDrgCodeText& entry = rec.DrgCodeTexts[static_cast<std::size_t>(i)];
    entry.Code = ColumnOf(row, 18 + 3 * i, 'D');
    entry.Text = ColumnOf(row, 19 + 3 * i, language);
  }
}

}  // namespace korval
