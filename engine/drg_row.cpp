#include "engine/drg_row.h"

#include "engine/def_lookup.h"

namespace korval {

void DrgRowKey(std::string& key, std::string_view cost_weight_version, std::string_view group) {
  key.assign(cost_weight_version).append("#").append(group);
}

void ReadKindAndCategory(IndexHandle drg, std::string_view key, TSPGRec& rec) {
  rec.DrgAttribute1 = LookupColumn(drg, key, 1, 'D');
  rec.DrgAttribute3 = LookupColumn(drg, key, 3, 'D');
}

void FillDrgAttributes(IndexHandle drg, std::string_view key, char language, TSPGRec& rec) {
  // Each lookup result lives only until the next lookup: assign it before the next one.
  ReadKindAndCategory(drg, key, rec);
  rec.DrgAttribute2 = LookupColumn(drg, key, 2, 'D');
  rec.DrgText = LookupColumn(drg, key, 4, language);
  rec.DrgText2 = LookupColumn(drg, key, 6, language);
  rec.CostWeight = LookupColumn(drg, key, 8, 'D');
  for (int i = 0; i < kCostWeightParams; ++i) {
    rec.CostWeightParams[static_cast<std::size_t>(i)] = LookupColumn(drg, key, 9 + i, 'D');
  }
  rec.DrgAttribute15 = LookupColumn(drg, key, 15, 'D');
  rec.DrgAttribute14Text = LookupColumn(drg, key, 14, language);
  for (int i = 0; i < kDrgCodeTexts; ++i) {
    TDrgCodeText& entry = rec.DrgCodeTexts[static_cast<std::size_t>(i)];
    entry.Code = LookupColumn(drg, key, 18 + 3 * i, 'D');
    entry.Text = LookupColumn(drg, key, 19 + 3 * i, language);
  }
}

}  // namespace korval
