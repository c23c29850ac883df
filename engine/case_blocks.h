// The cases of a case text in blocks: read whole on the run's thread (the case lines and their
// grouper output records), grouped on any thread into result lines and findings, and written in
// input order on the run's thread. Cases are independent once read, so a block's work needs only
// the run's settings, the case's versions and the texts' language at its first case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "engine/block_reader.h"
#include "engine/grouper_output.h"
#include "engine/line_blocks.h"
#include "engine/run_settings.h"

namespace korval {

struct CaseBlock : LineBlock {
  std::vector<char> records;      // the cases' grouper output records, one after the other
  std::size_t whole_records = 0;  // records read whole
  // The grouper output record of case `i`. REQUIRES: i < whole_records.
  std::string_view Record(std::size_t i) const {
    return {records.data() + i * kGrouperRecordBytes, kGrouperRecordBytes};
  }
  // A read that failed on the case after the `count` cases (whose identifier is not known): why.
  std::string read_failure;
  char language_in = 'D';  // the texts' language at the first case, as the block was grouped

  // What the grouping made of it: its result lines and findings, case by case.
  CaseOutputs done;
  char language_out = 'D';  // the language after its last case
  std::vector<char> not_groupable;
  // The case that could not be completed (its index; `count` when none), why, its identifier.
  std::size_t stopped = 0;
  std::string stop_reason;
  std::string stop_id;
};

// Reads the next block: its lines (BlockReader::ReadLines) and as many grouper output records.
// Read failures are kept in the block, not thrown.
void ReadCaseBlock(BlockReader& blocks, GrouperOutputFile& gro, CaseBlock& b);

// Groups the block's cases with the case work of `worker`, from the language `b.language_in` on;
// `check`: the cases' values are checked (findings gathered in the block). Stops at the first
// case that cannot be completed; `records_file` is the grouper output file, named when a case has
// no whole record.
void GroupCaseBlock(const RunSettings& settings, CaseBlock& b, CaseWorker& worker, bool check,
                    std::string_view records_file);

}  // namespace korval
