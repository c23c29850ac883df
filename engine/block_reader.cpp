/*
 * Creates one case worker per thread at construction, then numbers lines on across successive
 * blocks.
 */
#include "engine/block_reader.h"

#include <string>

namespace korval {

BlockReader::BlockReader(const TKorvalener& run, LineReader& in, std::string_view counted,
                         bool spare_worker)
    : in_(&in), threads_(CaseThreads(run.Settings)), progress_(std::string(counted), in.size()) {
  HoldWorkers(run, spare_worker);
}

// in_ stays null here, so ReadLines, in() and the one-argument Count must not be called.
BlockReader::BlockReader(const TKorvalener& run, std::int64_t size, std::string_view counted,
                         bool one_thread)
    : threads_(one_thread ? 1 : CaseThreads(run.Settings)), progress_(std::string(counted), size) {
  HoldWorkers(run, true);
}

void BlockReader::HoldWorkers(const TKorvalener& run, bool spare_worker) {
  // Four threads with a spare give five workers; one thread gives one, which spare() then shares.
  const int workers = threads_ + (spare_worker && threads_ > 1 ? 1 : 0);
  for (int t = 0; t < workers; ++t) workers_.push_back(std::make_unique<CaseWorker>(run.Case));
}

void BlockReader::ReadLines(LineBlock& b) {
  // lines_ still counts only the earlier blocks: after 500 lines this block starts at 501.
  ReadLineBlock(*in_, lines_ + 1, b);
  lines_ += static_cast<std::int64_t>(b.count);
  progress_.Update(lines_, in_->consumed());
}

}  // namespace korval
