// Threads that work numbered jobs beside the thread that hands them in. The handing thread waits
// for each job's end in the order it chooses (the order the jobs' results are written in), so the
// work runs on every core while the results keep their order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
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

}  // namespace korval
