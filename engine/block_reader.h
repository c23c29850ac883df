// The block reader: the stages that go through every case of a file (the MEDSTAT and SpiGes
// conversions, the grouper input, the result loop) read the file in blocks on the run's thread,
// work each
// block on one of the grouping threads with that thread's own case work, and write the blocks in
// input order on the run's thread (common/job_threads: RunInOrder); performance.md says what
// that settles in order. The stage says how a block is read, worked and written; the block
// reader holds the threads' case work, numbers the lines and shows the progress line.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/job_threads.h"
#include "common/progress.h"
#include "common/text_file.h"
#include "engine/case_work.h"
#include "engine/findings_file.h"
#include "engine/line_blocks.h"
#include "engine/run_object.h"

namespace korval {

// What a thread that works cases holds: a case's work of its own, which starts with the run's
// versions and language, and the findings it gathers about the cases of the block in hand
// (FindingsFile::GatherInto) for the run to add in case order.
struct CaseWorker {
  explicit CaseWorker(const CaseWork& start) {
    work.Versions = start.Versions;
    work.Language = start.Language;
  }
  CaseWork work;
  FindingsFile findings;
};

class BlockReader {
 public:
  // Reads blocks of `in` (open) for the run; the progress line counts `counted` ("cases read").
  // With `spare_worker`, one worker more than the grouping threads is held for a block worked
  // again on the run's thread (spare()).
  BlockReader(const TKorvalener& run, LineReader& in, std::string_view counted,
              bool spare_worker = false);
  // For a stage that cuts its blocks from a source of its own, `size` bytes long (-1 when that is
  // not known): on the run's threads, or with `one_thread` on the run's own thread alone; the
  // progress line counts `counted` as the stage tells it (Count). A spare worker is held.
  BlockReader(const TKorvalener& run, std::int64_t size, std::string_view counted,
              bool one_thread);

  // The next kCasesPerBlock lines into `b` (fewer at the end of the file), numbered on from the
  // lines of the blocks before; the end test follows each line, so an empty file still gives one
  // (empty) line. The progress line counts them. Read failures are kept in the block.
  void ReadLines(LineBlock& b);
  // For a stage that cuts its blocks itself: the file, and the progress line at `done` of what
  // it counts.
  LineReader& in() { return *in_; }
  void Count(std::int64_t done) { progress_.Update(done, in_->consumed()); }
  // The progress line at `done` of what it counts, `consumed` bytes of the source read; Finish
  // clears it for a stage that read its source without Run.
  void Count(std::int64_t done, std::int64_t consumed) { progress_.Update(done, consumed); }
  void Finish() { progress_.Finish(); }

  // The worker for a block worked again on the run's thread: the spare one, or with one thread
  // the one worker.
  CaseWorker& spare() { return *workers_.back(); }

  // Runs the stage: `read(Block&)` fills the next block on the run's thread and returns true for
  // the last one; `work(Block&, CaseWorker&)` works it on a grouping thread with that thread's
  // worker; `write(Block&)` writes it on the run's thread, in input order. A block of lines whose
  // line could not be read, or whose end test failed (LineBlock::read_error, after), ends the
  // stage with that failure once the block is written. What a step throws ends the stage too.
  template <typename Block, typename Read, typename Work, typename Write>
  void Run(Read read, Work work, Write write) {
    RunInOrder<Block>(
        threads_, BlocksInHand(threads_), read,
        [&](Block& b, int thread) { work(b, *workers_[static_cast<std::size_t>(thread)]); },
        [&](Block& b) {
          write(b);
          if constexpr (std::is_base_of_v<LineBlock, Block>) {
            if (b.read_error) std::rethrow_exception(b.read_error);
            if (b.after) std::rethrow_exception(b.after);
          }
        });
    progress_.Finish();
  }

 private:
  void HoldWorkers(const TKorvalener& run, bool spare_worker);

  LineReader* in_ = nullptr;
  int threads_;
  std::vector<std::unique_ptr<CaseWorker>> workers_;
  std::int64_t lines_ = 0;
  ProgressMeter progress_;
};

}  // namespace korval
