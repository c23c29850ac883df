#include "engine/case_blocks.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "engine/case_checks.h"
#include "engine/case_line.h"
#include "engine/completion.h"
#include "engine/result_writers.h"
#include "engine/spg_procedure.h"
#include "report/result_layout.h"

namespace korval {

namespace {

constexpr std::size_t kRecordSize = kGrouperRecordBytes;

}  // namespace

void ReadCaseBlock(BlockReader& blocks, GrouperOutputFile& gro, CaseBlock& b) {
  blocks.ReadLines(b);
  b.read_failure.clear();
  if (b.read_error) {
    try {
      std::rethrow_exception(b.read_error);
    } catch (const std::exception& e) {
      b.read_failure = e.what();
    }
  }
  // The grouper wrote one record per case line, in the same order.
  b.records.resize(b.count * kRecordSize);
  bool failed = false;
  const std::size_t got = gro.ReadBlock(b.records.data(), b.records.size(), failed);
  b.whole_records = got / kRecordSize;
  if (failed) {
    // The record that could not be read stops the run at its case, before its line is looked at.
    b.count = b.whole_records;
    b.read_failure = FileError(gro.path(), "Can not read file").what();
    b.after = nullptr;
    b.last = true;
  }
}

void GroupCaseBlock(const RunSettings& settings, CaseBlock& b, CaseWorker& worker, bool check,
                    std::string_view records_file) {
  CaseWork& work = worker.work;
  work.Language = b.language_in;
  b.done.Clear();
  b.not_groupable.clear();
  b.stopped = b.count;
  b.stop_reason.clear();
  b.stop_id.clear();
  worker.findings.GatherInto(&b.done.findings);
  TSPGRec& r = work.CaseRecord;
  for (std::size_t i = 0; i < b.count; ++i) {
    const std::int64_t number = b.first + static_cast<std::int64_t>(i);
    r.CaseId.clear();
    try {
      ReadCaseLine(settings, b.Line(i), work);
      // A case line without a whole record stops rather than grouping the case against bytes
      // that are not its own.
      if (i >= b.whole_records) {
        throw std::runtime_error("no whole grouper output record for this case in " +
                                 std::string(records_file));
      }
      if (check) {
        b.done.EndFindings(CheckCaseGathered(r, {number, number, number}, worker.findings));
      }
      ComputeSpg(settings, b.Record(i), work);
      CompleteResult(settings, work);
      WriteCaseFields(r, b.done.out);
      WriteResultFields(r, work.Language, b.done.out);
    } catch (const std::exception& e) {
      b.stopped = i;
      b.stop_reason = e.what();
      b.stop_id = r.CaseId.view();
      break;
    }
    b.done.EndCase(r.CaseId.view(), number);
    b.not_groupable.push_back(IsNotGroupable(r.FinalDrg) ? 1 : 0);
  }
  worker.findings.GatherInto(nullptr);
  b.language_out = work.Language;
}

}  // namespace korval
