/*
 * Runs numbered jobs on a fixed set of threads. Hand queues a job, a thread in Serve takes it and
 * records its end, and Await passes its failure on to the waiting caller. One mutex guards the
 * queue, the done marks and the errors, but is not held during the work.
 */
#include "common/job_threads.h"

#include <utility>

namespace korval {

JobThreads::JobThreads(int threads, std::size_t jobs, std::function<void(std::size_t, int)> work)
    : work_(std::move(work)), done_(jobs, 1), errors_(jobs) {
  threads_.reserve(static_cast<std::size_t>(threads));
  try {
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this, t] { Serve(t); });
  } catch (...) {
    // A throwing constructor runs no destructor, and destroying threads still joinable would
    // terminate the program.
    Stop();
    throw;
  }
}

JobThreads::~JobThreads() { Stop(); }

void JobThreads::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  handed_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void JobThreads::Hand(std::size_t job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[job] = 0;
    errors_[job] = nullptr;
    // Once everything queued is taken, the list starts afresh instead of growing with each job.
    if (next_ == waiting_.size()) {
      waiting_.clear();
      next_ = 0;
    }
    waiting_.push_back(job);
  }
  handed_.notify_one();
}

void JobThreads::Await(std::size_t job) {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return done_[job] != 0; });
  if (errors_[job]) std::rethrow_exception(std::exchange(errors_[job], nullptr));
}

void JobThreads::Serve(int thread) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return quit_ || next_ < waiting_.size(); });
    // Tested before the queue, so a stop drops jobs not yet begun.
    if (quit_) return;
    const std::size_t job = waiting_[next_++];
    lock.unlock();
    std::exception_ptr error;
    try {
      work_(job, thread);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    errors_[job] = error;
    done_[job] = 1;
    ended_.notify_all();
  }
}

int MachineCores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace korval
