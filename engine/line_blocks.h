// Input read in blocks of cases and worked on several threads (engine/block_reader.h): the lines
// of a block and what the work made of its cases (their lines and the findings gathered about
// them). What depends on the cases before a block (the identifiers that came before) is settled
// as it is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "engine/findings_file.h"
#include "engine/run_settings.h"

namespace korval {

// Enough cases that a block's grouper output records are read in one go, few enough that the
// blocks in hand stay small beside the tables (about 0.4 MB a block).
inline constexpr std::size_t kCasesPerBlock = 128;

// The threads that work the cases of a file: -threads, or one for each of the machine's cores.
int CaseThreads(const RunSettings& settings);
// The blocks in hand for `threads` threads: one per thread at work, the one being written and the
// one being read; at most 16 (a few MB), as more threads than that would wait for the writing.
inline std::size_t BlocksInHand(int threads) {
  return std::min<std::size_t>(static_cast<std::size_t>(threads) + 2, 16);
}

// Piece `i` of `all`, whose pieces end at `ends` one after the other from `start` on.
inline std::string_view Piece(std::string_view all, const std::vector<std::size_t>& ends,
                              std::size_t i, std::size_t start = 0) {
  const std::size_t begin = i == 0 ? start : ends[i - 1];
  return all.substr(begin, ends[i] - begin);
}

// What the work on a block made of its cases, for writing in case order: each case's lines, its
// identifier, the input line it was read from and the findings gathered about it (when its
// values were checked), and the findings about records outside any case before the first.
struct CaseOutputs {
  TextWriter out;  // the lines, in memory
  std::vector<std::size_t> out_ends;
  std::vector<std::int64_t> out_line_ends;  // line ends written up to the end of each case's
  std::string ids;                          // the identifiers, one after the other
  std::vector<std::size_t> id_ends;
  std::vector<std::int64_t> lines;
  std::string findings;                   // gathered rows
  std::vector<std::size_t> finding_ends;  // where each case's rows end in `findings`
  std::vector<FindingCounts> found;       // each case's
  // The rows before the first case's (of records outside any case): where they end, how many.
  std::size_t leading_end = 0;
  FindingCounts leading;

  void Clear();
  // Ends the case whose lines were written to `out` last: its identifier and input line.
  void EndCase(std::string_view id, std::int64_t line);
  // Ends the findings gathered about the current case, `counts` of them.
  void EndFindings(FindingCounts counts) {
    finding_ends.push_back(findings.size());
    found.push_back(counts);
  }
  std::size_t size() const { return out_ends.size(); }
  std::string_view Id(std::size_t i) const { return Piece(ids, id_ends, i); }
  std::string_view Lines(std::size_t i) const { return Piece(out.Bytes(), out_ends, i); }
  std::int64_t LineEnds(std::size_t i) const {
    return out_line_ends[i] - (i == 0 ? 0 : out_line_ends[i - 1]);
  }
  std::string_view Findings(std::size_t i) const {
    return Piece(findings, finding_ends, i, leading_end);
  }
};

// Lines of a case text read in a block, each a case.
struct LineBlock {
  std::int64_t first = 0;  // the number of its first case (1 for the file's first)
  std::size_t count = 0;   // the lines read
  std::string text;        // the lines, one after the other, without line ends
  std::vector<std::size_t> line_ends;
  // The line after the `count` lines could not be read: why.
  std::exception_ptr read_error;
  // Thrown after the block's cases: the end test of the case text failed.
  std::exception_ptr after;
  bool last = false;  // the case text ends with this block

  // Empties the block for the lines from case (or line) `first_number` on.
  void Start(std::int64_t first_number);
  void Take(std::string_view line);
  // Reads the next line of `text` into `line`; false when that fails (kept in read_error; the
  // block is then the last).
  bool Read(LineReader& text, std::string_view& line);
  // The end test of `text`: true at its end, and when the test fails (kept in `after`); either
  // makes the block the last.
  bool AtEnd(LineReader& text);

  std::string_view Line(std::size_t i) const { return Piece(text, line_ends, i); }
};

// Reads up to kCasesPerBlock lines of `text` into `b`, from case number `first` on; the end test
// follows each line, so an empty case text still gives one (empty) case. Read failures are kept
// in the block, not thrown.
void ReadLineBlock(LineReader& text, std::int64_t first, LineBlock& b);

}  // namespace korval
