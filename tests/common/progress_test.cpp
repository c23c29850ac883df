// The progress line: its text, and that it shows only when asked and clears what it wrote.
#include "common/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace korval {
namespace {

std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ProgressLine, ItemsRateAndTimeLeft) {
  struct Row {
    std::int64_t items;
    double seconds;
    std::int64_t work_done, total_work;
    std::string line;
  } rows[] = {
      {1234567, 2.0, 250, 1000, "1'234'567 cases  617'284 cases/s  6 s left"},
      {500, 1.0, 10, 1000, "500 cases  500 cases/s  1:39 min left"},
      {500, 1.0, 0, 0, "500 cases  500 cases/s"},  // total not known: no time left
      {0, 0.0, 0, 1000, "0 cases"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ProgressMeter::Line("cases", row.items, row.seconds, row.work_done, row.total_work),
              row.line);
  }
}

TEST(ProgressLine, ShownInPlaceAndClearedOnlyWhenAsked) {
  for (bool show : {false, true}) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
      ProgressMeter meter(out, show, "cases", 4096);
      // The meter looks at the clock every 1024th update and writes at most twice a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      for (int i = 1; i <= 2048; ++i) meter.Update(i, i);
    }
    std::string text = Contents(out);
    std::fclose(out);
    if (!show) {
      EXPECT_EQ(text, "");
      continue;
    }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '\r');
    EXPECT_NE(text.find("1'024 cases"), std::string::npos) << text;
    // Finish overwrote the line with blanks and went back to its start.
    EXPECT_EQ(text.back(), '\r');
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace korval
