// A progress line for long runs: items done, items per second and the time left, written to
// standard error and rewritten in place ("\r") about every half second. It shows only when
// standard error is a terminal, and clears its line when the work ends, so that nothing of it
// reaches files or captured output. Runs shorter than half a second show nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korval {

// The width of the progress line that stands on the terminal now (0: none), for a message that
// must first clear it.
std::size_t ProgressLineShown();

class ProgressMeter {
 public:
  // `unit` names what is counted ("cases"); `total_work` is the whole amount of work in the unit
  // that Update's `work_done` counts (the bytes of an input file), 0 when it is not known (then no
  // time left is shown). Shows on standard error when it is a terminal.
  ProgressMeter(std::string unit, std::int64_t total_work);
  // As above, writing to `out` when `show` is true (for tests and other streams).
  ProgressMeter(std::FILE* out, bool show, std::string unit, std::int64_t total_work);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // Cheap enough to call once per item: it looks at the clock only every 1024th call.
  void Update(std::int64_t items_done, std::int64_t work_done) {
    if (!show_ || (++calls_ & 1023) != 0) return;
    Tick(items_done, work_done);
  }
  // Clears the progress line when one was shown. Called by the destructor too.
  void Finish();

  // The text of one progress line, without "\r": "1'234'567 cases  412'000 cases/s  3 s left".
  static std::string Line(std::string_view unit, std::int64_t items_done, double seconds,
                          std::int64_t work_done, std::int64_t total_work);

 private:
  void Tick(std::int64_t items_done, std::int64_t work_done);

  std::FILE* out_;
  bool show_;
  std::string unit_;
  std::int64_t total_work_;
  std::uint32_t calls_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
  std::size_t shown_width_ = 0;
};

}  // namespace korval
