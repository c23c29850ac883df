// Fixtures for tests of the SPG procedure and of anything that reads grouper output records:
// a builder of 1965-byte grouper output records, TSV rows for fixture index files, and a run
// object on fixture drg.inx / dom.inx built with the real inxtool.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/run_object.h"
#include "tests/support/test_support.h"

namespace korval::test {

// One grouper output record of 1965 bytes: columns 1 to 1623 repeat `input_record` (blanks
// where it is shorter), the DRG columns 1629 to 1631 hold `drg` as given (cut to 3; use
// ZeroPaddedDrg for the grouper's own form), the diagnosis level columns 1654 to 1702 hold
// `diag_levels` and the procedure level columns 1703 to 1802 hold `proc_levels` (each cut to its
// width); every other byte is a blank.
std::string MakeGrouperOutputRecord(std::string_view drg, std::string_view diag_levels,
                                    std::string_view proc_levels,
                                    std::string_view input_record = {});

// The DRG as the grouper writes it: three digits with leading zeros ("20" -> "020").
std::string ZeroPaddedDrg(std::string_view drg);

// Copies `record` (at most 2048 bytes) into the run's record buffer from column 1; the rest of
// the buffer becomes blanks.
void LoadRecord(TKorvalener& run, std::string_view record);
// The grouper output record that LoadRecord put in the run's record buffer (its 1965 bytes).
inline std::string_view LoadedRecord(const TKorvalener& run) {
  return {run.RecordBuffer.data(), kGrouperRecordBytes};
}

// One TSV row of an index source: `key`, then columns 1 to the highest column named, each
// column given by number (absent numbers stay empty). Ends with a line feed.
std::string TsvRow(std::string_view key,
                   std::initializer_list<std::pair<int, std::string_view>> columns);

// A run object on drg.inx and dom.inx built from the given TSV sources in a temporary folder.
class IndexedRun {
 public:
  IndexedRun(const std::string& drg_tsv, const std::string& dom_tsv);
  TKorvalener& run() { return *run_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::unique_ptr<TKorvalener> run_;
};

}  // namespace korval::test
