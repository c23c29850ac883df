// Threads that work numbered jobs beside the thread that hands them in. The handing thread waits
// for each job's end in the order it chooses (the order the jobs' results are written in), so the
// work runs on every core while the results keep their order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korval {

class JobThreads {
 public:
  // `threads` threads (at least 1) that call `work(job, thread)` for each job handed in; `job`
  // is below `jobs`, `thread` below `threads`. A job is handed in again only after its end.
  JobThreads(int threads, std::size_t jobs, std::function<void(std::size_t, int)> work);
  // Lets the jobs at work end, drops those not begun, and joins the threads.
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  void Hand(std::size_t job);
  // Waits until `job` has ended; rethrows what its work threw.
  void Await(std::size_t job);

 private:
  void Serve(int thread);
  void Stop();

  std::function<void(std::size_t, int)> work_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::condition_variable ended_;
  std::vector<std::size_t> waiting_;  // handed in, not yet begun (first handed first)
  std::size_t next_ = 0;              // the first of waiting_ not yet taken
  std::vector<char> done_;
  std::vector<std::exception_ptr> errors_;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// The machine's cores as the system tells them (at least 1).
int MachineCores();

// Runs a stream of blocks through three steps: `read(block)` on the calling thread, block after
// block until it returns true (the last block); `work(block, thread)` on `threads` threads of its
// own (on the calling thread, as thread 0, when `threads` is 1 or the stream is one block long:
// a small file or a single case starts no thread); `write(block)` on the calling thread in the
// order the blocks were read. At most `slots` blocks are in hand, so memory stays flat whatever
// the length of the stream. What a step throws ends the stream once the blocks at work have
// ended, and is thrown on.
template <class Block, class Read, class Work, class Write>
void RunInOrder(int threads, std::size_t slots, Read read, Work work, Write write) {
  std::vector<std::unique_ptr<Block>> blocks;
  blocks.push_back(std::make_unique<Block>());
  bool ended = read(*blocks[0]);
  if (threads <= 1 || ended) slots = 1;
  for (std::size_t i = 1; i < slots; ++i) blocks.push_back(std::make_unique<Block>());
  std::optional<JobThreads> pool;
  if (slots > 1) {
    pool.emplace(threads, slots,
                 [&](std::size_t slot, int thread) { work(*blocks[slot], thread); });
    pool->Hand(0);
  } else {
    work(*blocks[0], 0);
  }
  std::size_t read_count = 1;
  std::size_t written = 0;
  for (;;) {
    while (!ended && read_count - written < slots) {
      Block& b = *blocks[read_count % slots];
      ended = read(b);
      if (pool) {
        pool->Hand(read_count % slots);
      } else {
        work(b, 0);
      }
      ++read_count;
    }
    if (written == read_count) break;
    if (pool) pool->Await(written % slots);
    write(*blocks[written % slots]);
    ++written;
  }
}

}  // namespace korval
