// The cases of a case text in blocks: read whole on the run's thread (the case lines and their
// grouper output records), grouped on any thread into result lines and findings, and written in
// input order on the run's thread. Cases are independent once read, so a block's work needs only
// the run's settings and the texts' language at its first case.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "engine/case_checks.h"
#include "engine/grouper_output.h"
#include "engine/run_object.h"

namespace korval {

// Enough cases that a block's grouper output records are read in one go, few enough that the
// blocks in hand stay small beside the tables (about 0.4 MB a block).
inline constexpr std::size_t kCasesPerBlock = 128;

// The threads that work the cases of a case text: -threads, or one for each of the machine's
// cores.
int CaseThreads(const TKorvalener& run);
// `count` copies of the run for the threads that work cases, one each.
std::vector<std::unique_ptr<TKorvalener>> WorkerCopies(const TKorvalener& run, int count);

// What the work on a block made of its cases, for writing in case order: each case's lines, its
// identifier, the input line it was read from and the findings gathered about it (when its
// values were checked), and the findings about records outside any case before the first.
struct CaseOutputs {
  struct Found {
    std::size_t end;  // where the case's rows end in `findings`
    std::int64_t errors;
    std::int64_t warnings;
  };
  TextWriter out;  // the lines, in memory
  std::vector<std::size_t> out_ends;
  std::vector<std::int64_t> out_line_ends;  // line ends written up to the end of each case's
  std::string ids;                          // the identifiers, one after the other
  std::vector<std::size_t> id_ends;
  std::vector<std::int64_t> lines;
  std::string findings;  // gathered rows
  std::vector<Found> found;
  Found leading{0, 0, 0};

  void Clear();
  // Ends the case whose lines were written to `out` last: its identifier and input line.
  void EndCase(std::string_view id, std::int64_t line);
  std::size_t size() const { return out_ends.size(); }
  std::string_view Id(std::size_t i) const {
    return std::string_view(ids).substr(i == 0 ? 0 : id_ends[i - 1],
                                        id_ends[i] - (i == 0 ? 0 : id_ends[i - 1]));
  }
  std::string_view Lines(std::size_t i) const {
    return out.Bytes().substr(i == 0 ? 0 : out_ends[i - 1],
                              out_ends[i] - (i == 0 ? 0 : out_ends[i - 1]));
  }
  std::int64_t LineEnds(std::size_t i) const {
    return out_line_ends[i] - (i == 0 ? 0 : out_line_ends[i - 1]);
  }
  std::string_view Findings(std::size_t i) const {
    return std::string_view(findings).substr(i == 0 ? leading.end : found[i - 1].end,
                                             found[i].end - (i == 0 ? leading.end : found[i - 1].end));
  }
};

// Checks the case in `worker`'s case record read from `lines`, its findings gathered in `o`
// (the check of an identifier that came before is left to AddCaseFindings).
void CheckCaseGathered(TKorvalener& worker, const CaseLines& lines, CaseOutputs& o);
// Adds the findings of case `i` of `o` to the run's findings, in the order of the cases: the
// finding of an identifier that came before first, then those gathered.
void AddCaseFindings(TKorvalener& run, const CaseOutputs& o, std::size_t i);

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

  std::string_view Line(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : line_ends[i - 1];
    return std::string_view(text).substr(begin, line_ends[i] - begin);
  }
};

// Reads up to kCasesPerBlock lines of `text` into `b`, from case number `first` on; the end test
// follows each line, so an empty case text still gives one (empty) case. Read failures are kept
// in the block, not thrown.
void ReadLineBlock(LineReader& text, std::int64_t first, LineBlock& b);

struct CaseBlock : LineBlock {
  std::vector<char> records;      // the cases' grouper output records, one after the other
  std::size_t whole_records = 0;  // records read whole
  // A read that failed on the case after the `count` cases (whose identifier is not known): why.
  std::string read_failure;
  char language_in = 'D';  // the texts' language at the first case, as the block was grouped

  // What the grouping made of it: its result lines and findings, case by case.
  CaseOutputs done;
  char language_out = 'D';  // the language after its last case
  std::vector<char> not_groupable;
  // The case that could not be completed (its index; `count` when none), why, its identifier.
  std::size_t stopped = 0;
  std::string stop_reason;
  std::string stop_id;
};

// Reads the next block: its lines (ReadLineBlock) and as many grouper output records. Read
// failures are kept in the block, not thrown.
void ReadCaseBlock(LineReader& text, GrouperOutputFile& gro, std::int64_t first, CaseBlock& b);

// Groups the block's cases with `worker` (a worker's copy of the run), from the language
// `b.language_in` on; `check`: the cases' values are checked (findings gathered in the block).
// Stops at the first case that cannot be completed; `records_file` is the grouper output file,
// named when a case has no whole record.
void GroupCaseBlock(CaseBlock& b, TKorvalener& worker, bool check, std::string_view records_file);

}  // namespace korval
