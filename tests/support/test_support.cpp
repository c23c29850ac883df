/*
 * Prepares folders and files for tests that run the real programs, and takes apart what those
 * programs leave behind. The Install functions copy from BinDir() into a TempDir, and BuildIndex
 * runs inxtool on a source file it writes itself. StopReasons splits standard error with Lines and
 * drops warnings, notes and what IsEndLine recognises, so the wording matched here must follow the
 * engine's messages.
 */
#include "tests/support/test_support.h"

// The parts that differ by system (temporary folders, running programs, device nodes) are in
// test_support_posix.cpp and test_support_win32.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace korval::test {

namespace fs = std::filesystem;

std::string BinDir() { return std::string(KORVAL_BIN_DIR) + "/"; }
std::string SourceDir() { return std::string(KORVAL_SOURCE_DIR) + "/"; }
std::string TestDataDir() { return std::string(KORVAL_TEST_DATA_DIR) + "/"; }

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing; an exception leaving a
  // destructor would end the test program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line ends exactly as given, also on Windows.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty; use Exists to tell the two apart.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The directory iterator promises no order, so sorting makes comparisons repeatable. Names of
  // subfolders are in the list too.
  std::sort(names.begin(), names.end());
  return names;
}

std::string InstallProgram(const std::string& name, const TempDir& dir) {
  std::string target = dir / (name + kProgramSuffix);
  fs::copy_file(BinDir() + name + kProgramSuffix, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
  return target;
}

void InstallFile(const std::string& name, const TempDir& dir) {
  fs::copy_file(BinDir() + name, dir / name, fs::copy_options::overwrite_existing);
}

std::string InstallBundledEngine(const TempDir& dir) {
  std::string korval = InstallProgram("korval", dir);
  InstallProgram("tabgrouper", dir);
  for (const char* name :
       {"drg.inx", "dom.inx", "korval.ini", "auto.txt", "swissin2009.dic", "swissout2009.dic"}) {
    InstallFile(name, dir);
  }
  return korval;
}

void BuildIndex(const std::string& inx, const std::string& tsv) {
  // This folder holds only the source and goes at the end; the index is written to `inx`, outside
  // it.
  TempDir dir;
  std::string source = dir / "source.tsv";
  WriteFile(source, tsv);
  ProcessResult r = RunProgram({BinDir() + "inxtool", "build", inx, source});
  ASSERT_EQ(r.exit_code, 0) << "inxtool build " << inx << " refused:\n" << r.err << r.out;
}

void StripIndexImage(const std::string& path) {
  std::string bytes = ReadFile(path);
  // The header fields read below reach up to byte 31, so a file too short to hold a header fails
  // the test first.
  ASSERT_GE(bytes.size(), 100u);
  auto big_endian = [&](std::size_t at, int n) {
    std::uint64_t v = 0;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise count as
    // negative. Bytes 0x10 0x00 give 16 * 256 + 0 = 4096.
    for (int i = 0; i < n; ++i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // The database's size: its page size (1 stands for 65536) times its page count.
  const std::uint64_t page_size = big_endian(16, 2) == 1 ? 65536 : big_endian(16, 2);
  // The database stands at the front of the file, so cutting to its size drops what follows: 10
  // pages of 4096 bytes leave 40960.
  std::filesystem::resize_file(path, page_size * big_endian(28, 4));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty lines in the middle are kept: "a", CR LF, LF, "b" gives "a", "" and "b". Stopping at the
  // text's size is what avoids an empty last element.
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    std::size_t len = end - start;
    if (len > 0 && text[end - 1] == '\r') --len;
    lines.push_back(text.substr(start, len));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

namespace {

// Takes `word` off the front of `text`; false when it does not stand there.
bool Take(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// Takes a whole number off the front of `text`; false when none stands there.
bool TakeNumber(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  // The digits are only skipped, not converted, so a number of any length is accepted.
  text.remove_prefix(n);
  return n > 0;
}

}  // namespace

bool IsEndLine(const std::string& line) {
  std::string_view findings = line;
  // Each step takes its piece off the front, so the order of the conditions is the order of the
  // line, as in "korval: 3 cases with findings (1 errors, 2 warnings): a.txt". Something must
  // follow the last colon.
  if (Take(findings, "korval: ") && TakeNumber(findings) &&
      Take(findings, " cases with findings (") && TakeNumber(findings) &&
      Take(findings, " errors, ") && TakeNumber(findings) && Take(findings, " warnings): ") &&
      !findings.empty()) {
    return true;
  }
  // A new view is needed because the failed attempt above may already have taken off "korval: "
  // and the number.
  std::string_view summary = line;
  return Take(summary, "korval: ") && TakeNumber(summary) && Take(summary, " cases read, ") &&
         TakeNumber(summary) && Take(summary, " result lines written, ") && TakeNumber(summary) &&
         Take(summary, " not groupable, ") && TakeNumber(summary) &&
         Take(summary, " cases with findings: ") && !summary.empty();
}

std::vector<std::string> StopReasons(const std::string& err) {
  std::vector<std::string> reasons;
  for (const std::string& line : Lines(err)) {
    // Searching backwards from position 0 can match only at the start of the line, so the same
    // words further in do not hide a reason.
    if (line.rfind("korval: warning: ", 0) == 0 || line.rfind("korval: note: ", 0) == 0) continue;
    if (IsEndLine(line)) continue;
    reasons.push_back(line);
  }
  return reasons;
}

}  // namespace korval::test
