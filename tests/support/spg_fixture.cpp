/*
 * Builds input for SPG tests: fixed-column grouper records, tab-separated index rows, and a run
 * object on index files made from such rows. A record from MakeGrouperOutputRecord reaches a run
 * through LoadRecord.
 */
#include "tests/support/spg_fixture.h"

#include <algorithm>
#include <cstring>

#include "engine/grouper_output.h"

namespace korval::test {

namespace {

constexpr int kInputRecordColumns = 1623;

// Columns count from 1, so column 1629 is index 1628. Longer text is cut to the width; shorter
// text leaves the rest untouched.
void Put(std::string& record, Columns cols, std::string_view text) {
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(cols.width));
  record.replace(static_cast<std::size_t>(cols.start - 1), n, text.substr(0, n));
}

}  // namespace

std::string MakeGrouperOutputRecord(std::string_view drg, std::string_view diag_levels,
                                    std::string_view proc_levels, std::string_view input_record) {
  std::string record(kGrouperOutputRecordSize, ' ');
  Put(record, Columns{1, kInputRecordColumns}, input_record);
  Put(record, kGrouperDrg, drg);
  Put(record, kGrouperDiagLevels, diag_levels);
  Put(record, kGrouperProcLevels, proc_levels);
  return record;
}

std::string ZeroPaddedDrg(std::string_view drg) {
  std::string out(drg);
  while (out.size() < 3) out.insert(out.begin(), '0');
  return out;
}

void LoadRecord(TKorvalener& run, std::string_view record) {
  // Blanking first keeps the tail of a longer, earlier record from remaining.
  run.RecordBuffer.fill(' ');
  std::size_t n = std::min(record.size(), run.RecordBuffer.size());
  std::memcpy(run.RecordBuffer.data(), record.data(), n);
}

std::string TsvRow(std::string_view key,
                   std::initializer_list<std::pair<int, std::string_view>> columns) {
  // The key is column 0: key "A" with column 3 as "x" gives "A", three tabs, "x".
  int last = 0;
  for (const auto& [col, value] : columns) last = std::max(last, col);
  std::string row(key);
  for (int col = 1; col <= last; ++col) {
    row.push_back('\t');
    for (const auto& [c, value] : columns) {
      if (c == col) row.append(value);
    }
  }
  row.push_back('\n');
  return row;
}

IndexedRun::IndexedRun(const std::string& drg_tsv, const std::string& dom_tsv) {
  // Both index files are built before the run object is created on their folder.
  BuildIndex(dir_ / "drg.inx", drg_tsv);
  BuildIndex(dir_ / "dom.inx", dom_tsv);
  run_ = std::make_unique<TKorvalener>(dir_.path());
}

}  // namespace korval::test
