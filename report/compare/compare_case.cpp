/*
 * Boils a decoded record down to a CompareCase of plain numbers, interning its texts in pools
 * shared by both files, so equal indexes from one pool mean equal texts. MakeCompareCase rejects a
 * weight it cannot hold before it touches the pools.
 */
#include "report/compare/compare_case.h"

#include <cmath>

#include "lookup/cp1252.h"
#include "report/korval_report.h"
#include "report/result_layout.h"

namespace korval {

namespace {

// FNV-1a over the trace's bytes: equal traces give equal hashes, and two different traces of a
// case the same hash once in 2^64 comparisons.
std::uint64_t TraceHash(std::string_view trace) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : trace) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Zero is kept for a case without a trace.
  return h == 0 ? 1 : h;
}

}  // namespace

// In the full layout the id lies between the first two bars: "x|A7|y" gives "A7", a line without a
// bar gives an empty id. The result is a view into the record's text.
std::string_view CaseIdOf(const ResultRecord& record) {
  if (record.layout == ResultLayout::kShort) return record.Field(kShortCaseIdField);
  std::string_view fields = record.case_fields;
  std::size_t first = fields.find('|');
  if (first == std::string_view::npos) return {};
  fields.remove_prefix(first + 1);
  return fields.substr(0, fields.find('|'));
}

// Puts the empty text at index 0 of every vector; the three must keep growing together.
ValuePool::ValuePool() {
  values_.emplace_back();
  utf8_values_.emplace_back();
  descriptions_.emplace_back();
  index_.emplace(std::string(), 0);
}

// Adding a value can move the stored strings, so references from Value, Utf8 or Description don't
// outlast the next call.
std::uint32_t ValuePool::Index(std::string_view value) {
  if (value.empty()) return 0;
  if (last_index_ != 0 && value == last_) return last_index_;
  key_.assign(value);
  auto [it, added] = index_.try_emplace(key_, static_cast<std::uint32_t>(values_.size()));
  if (added) {
    values_.push_back(key_);
    AppendCp1252AsUtf8(key_, utf8_values_.emplace_back());
    descriptions_.emplace_back();
  }
  last_ = key_;
  last_index_ = it->second;
  return it->second;
}

std::uint32_t ValuePool::Index(std::string_view value, std::string_view description) {
  std::uint32_t i = Index(value);
  if (i != 0 && descriptions_[i].empty() && !description.empty()) {
    AppendCp1252AsUtf8(description, descriptions_[i]);
  }
  return i;
}

CompareCase MakeCompareCase(const ResultRecord& record, const CaseFigures& f,
                            const std::string& file, ComparePools& pools) {
  CompareCase c;
  c.line = record.line;
  if (!f.weight_exact) {
    const bool full = record.layout == ResultLayout::kFull;
    const int field = f.has_effective_weight
                          ? (full ? kEffectiveCostWeightField : kShortEffectiveCostWeightField)
                          : (full ? kCostWeightField : kShortCostWeightField);
    throw ReportError(file, record.line, field,
                      full ? FullFieldName(field) : ShortFieldName(field),
                      "'" + std::string(f.weight_text) +
                          "' is beyond the weights a result file holds");
  }
  c.weight = static_cast<std::int64_t>(f.weight_units);
  // Both groups share one pool and can be compared by index. A group first met as a grouper DRG
  // gets its description once it appears as a final group with a text.
  c.final_group = pools.groups.Index(f.final_drg, f.group_text);
  c.grouper_drg = pools.groups.Index(f.grouper_drg);
  c.mdc = pools.mdcs.Index(f.mdc, f.mdc_text);
  c.label = pools.labels.Index(SpgLabelWord(f.spg_label_kind, f.spg_label));
  c.version = pools.versions.Index(f.cost_weight_version);
  c.stay = f.has_stay ? f.stay_days : -1;
  c.outlier_class = static_cast<std::uint8_t>(f.outlier_class);
  c.status = f.status;
  c.has_trace = !f.group_d[0].empty();
  c.trace_hash = c.has_trace ? TraceHash(f.group_d[0]) : 0;
  return c;
}

}  // namespace korval
