// The HTML report: self-contained (no outside resources, no scripts), UTF-8, with its charts as
// inline SVG; opened in headless Chromium, which draws it to a PNG and shows the SVG elements in
// its DOM. Skipped only where Chromium is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "report/korval_report.h"
#include "tests/report/report_fixture.h"

namespace korval {
namespace {

using test::CaseRow;

// Every chart of the report: outlier classes, stays in days, stay against the trim points,
// categories, weights.
constexpr int kCharts = 5;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += 1 + static_cast<std::size_t>(extra);
  }
  return true;
}

std::string FindChromium() {
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
      std::size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (std::filesystem::exists(candidate)) return candidate;
      start = end + 1;
    }
  }
  return {};
}

// "--name=" + value; written out, since GCC 12 warns about "literal" + std::string here.
std::string Joined(std::string text, const std::string& more) { return text.append(more); }

class HtmlReport : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir_ / "r_drg.txt",
                    test::FullFile({Case("1", "5", "1.250", "05"), Case("2", "1", "0.385", "05"),
                                    Case("4", "30", "6.100", "04")}));
  }
  static CaseRow Case(std::string flag, std::string stay, std::string effective, std::string mdc) {
    CaseRow c;
    c.group_text = std::string("R\xFC") + "ckenprobleme <alt> & \"neu\"";
    c.flag = std::move(flag);
    c.stay = std::move(stay);
    c.effective = std::move(effective);
    c.mdc = std::move(mdc);
    return c;
  }
  test::TempDir dir_;
};

TEST_F(HtmlReport, SelfContainedUtf8WithInlineCharts) {
  WriteHtmlReport(dir_ / "r_drg.txt", dir_ / "r.html");
  std::string html = test::ReadFile(dir_ / "r.html");
  EXPECT_TRUE(IsUtf8(html));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_EQ(Count(html, "<svg "), static_cast<std::size_t>(kCharts));
  // Nothing to fetch and nothing to run: the only address is the SVG namespace.
  for (const char* outside : {"<script", " src=", "href=", "url(", "@import", "<link", "<iframe"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(Count(html, "http"), Count(html, "http://www.w3.org/2000/svg"));
  // Texts of the file are escaped and converted.
  EXPECT_NE(html.find("R\xC3\xBC"
                      "ckenprobleme &lt;alt&gt; &amp; &quot;neu&quot;"),
            std::string::npos);
  EXPECT_EQ(test::FilesIn(dir_.path()), (std::vector<std::string>{"r.html", "r_drg.txt"}));

  WriteHtmlReport(dir_ / "r_drg.txt", dir_ / "r.html", 'f');
  EXPECT_NE(test::ReadFile(dir_ / "r.html").find("<html lang=\"fr-CH\">"), std::string::npos);
  EXPECT_THROW(WriteHtmlReport(dir_ / "none.txt", dir_ / "r2.html"), ReportError);
  EXPECT_FALSE(test::Exists(dir_ / "r2.html"));
}

TEST_F(HtmlReport, ChromiumDrawsItAndSeesTheSvgCharts) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "Chromium is not installed (Debian package chromium; scripts/setup.sh "
                    "installs it): the report is not opened in a browser";
  }
  test::ProcessResult made =
      test::RunReport({Joined("--html=", dir_ / "r.html"), dir_ / "r_drg.txt"});
  ASSERT_EQ(made.exit_code, 0) << made.err;

  // A new empty profile in the temporary folder; no network, no first-run work.
  auto run = [&](const std::string& what) {
    return test::RunProgram({"/usr/bin/timeout", "180", chromium, "--headless", "--no-sandbox",
                             "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update",
                             "--disable-sync", Joined("--user-data-dir=", dir_ / "profile"),
                             "--window-size=1240,1800", what, Joined("file://", dir_ / "r.html")});
  };
  test::ProcessResult shot = run(Joined("--screenshot=", dir_ / "r.png"));
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  std::string png = test::ReadFile(dir_ / "r.png");
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_GT(png.size(), 20000u) << "a blank page makes a small PNG";

  test::ProcessResult dom = run("--dump-dom");
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_EQ(Count(dom.out, "<svg "), static_cast<std::size_t>(kCharts)) << dom.out;
  EXPECT_GT(Count(dom.out, "<rect "), 20u);
  EXPECT_NE(dom.out.find("<h1>Fallmix-Bericht</h1>"), std::string::npos);
}

}  // namespace
}  // namespace korval
