/*
 * Draws a status line over itself, with the rate and the time left averaged over the whole run,
 * not the latest interval. Update passes one call in 1024 to Tick, which returns early until the
 * next drawing is due; Finish blanks the line. The width drawn on standard error sits in one
 * atomic shared by the meters, which ProgressLineShown reads.
 */
#include "common/progress.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "common/terminal.h"

namespace korval {

namespace {

constexpr std::chrono::milliseconds kInterval{500};

std::atomic<std::size_t> shown_on_terminal{0};

std::string Duration(double seconds) {
  // Rounded up, so a started second counts in full: 59.2 becomes 60 and reads "1:00 min".
  auto s = static_cast<long long>(std::ceil(seconds));
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%lld s", s);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld min", s / 60, s % 60);
  }
  return text;
}

}  // namespace

std::size_t ProgressLineShown() { return shown_on_terminal.load(std::memory_order_relaxed); }

ProgressMeter::ProgressMeter(std::string unit, std::int64_t total_work)
    : ProgressMeter(stderr, StandardErrorIsTerminal(), std::move(unit), total_work) {}

// A null stream turns the meter off, so Tick never writes to it. next_ is computed from start_,
// which must therefore stay declared before it.
ProgressMeter::ProgressMeter(std::FILE* out, bool show, std::string unit, std::int64_t total_work)
    : out_(out),
      show_(show && out != nullptr),
      unit_(std::move(unit)),
      total_work_(total_work),
      start_(std::chrono::steady_clock::now()),
      next_(start_ + kInterval) {}

ProgressMeter::~ProgressMeter() { Finish(); }

std::string ProgressMeter::Line(std::string_view unit, std::int64_t items_done, double seconds,
                                std::int64_t work_done, std::int64_t total_work) {
  std::string line = GroupThousands(items_done);
  line.append(" ").append(unit);
  if (seconds > 0) {
    line.append("  ").append(GroupThousands(std::llround(items_done / seconds)));
    line.append(" ").append(unit).append("/s");
  }
  // 200 of 1000 done in 10 seconds leaves 10 * 800 / 200 = 40 s. Work beyond the total drops the
  // estimate, which would turn negative.
  if (total_work > 0 && work_done > 0 && work_done <= total_work && seconds > 0) {
    double left = seconds * static_cast<double>(total_work - work_done) / work_done;
    line.append("  ").append(Duration(left)).append(" left");
  }
  return line;
}

void ProgressMeter::Tick(std::int64_t items_done, std::int64_t work_done) {
  auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + kInterval;
  std::string line = Line(unit_, items_done, std::chrono::duration<double>(now - start_).count(),
                          work_done, total_work_);
  // Blanks over the end of a longer earlier line.
  std::size_t width = line.size();
  if (width < shown_width_) line.append(shown_width_ - width, ' ');
  // The width without the blanks is kept: after 40 columns a line of 37 gets three blanks, and the
  // next needs to cover only 37.
  shown_width_ = width;
  std::fputc('\r', out_);
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  if (out_ == stderr) shown_on_terminal.store(shown_width_, std::memory_order_relaxed);
}

void ProgressMeter::Finish() {
  if (!show_) return;
  // Cleared first, so that the destructor's call after an explicit one does nothing and later
  // Updates draw nothing.
  show_ = false;
  if (shown_width_ == 0) return;
  std::fputc('\r', out_);
  for (std::size_t i = 0; i < shown_width_; ++i) std::fputc(' ', out_);
  std::fputc('\r', out_);
  std::fflush(out_);
  if (out_ == stderr) shown_on_terminal.store(0, std::memory_order_relaxed);
}

}  // namespace korval
