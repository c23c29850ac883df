/*
 * Fills blocks with input lines and collects the output of their cases, joining the pieces in one
 * string with a list of end offsets.
 */
#include "engine/line_blocks.h"

#include "common/job_threads.h"

namespace korval {

int CaseThreads(const RunSettings& settings) {
  return settings.Threads > 0 ? settings.Threads : MachineCores();
}

void LineBlock::Start(std::int64_t first_number) {
  first = first_number;
  count = 0;
  text.clear();
  line_ends.clear();
  read_error = nullptr;
  after = nullptr;
  last = false;
}

void LineBlock::Take(std::string_view line) {
  text.append(line);
  // The end is taken after the append: "ab" then "cde" give 2 and 5, so Line(1) is the three
  // characters from offset 2.
  line_ends.push_back(text.size());
  ++count;
}

bool LineBlock::Read(LineReader& reader, std::string_view& line) {
  try {
    line = reader.ReadLine();
    return true;
  } catch (...) {
    read_error = std::current_exception();
    last = true;
    return false;
  }
}

bool LineBlock::AtEnd(LineReader& reader) {
  try {
    last = reader.AtEnd();
  } catch (...) {
    after = std::current_exception();
    last = true;
  }
  return last;
}

void ReadLineBlock(LineReader& text, std::int64_t first, LineBlock& b) {
  b.Start(first);
  while (b.count < kCasesPerBlock) {
    std::string_view line;
    if (!b.Read(text, line)) return;
    b.Take(line);
    // Testing after each line marks a block last even when its 128th line ends the text, so no
    // empty block follows.
    if (b.AtEnd(text)) return;
  }
}

void CaseOutputs::Clear() {
  out.ClearBytes();
  out_ends.clear();
  out_line_ends.clear();
  ids.clear();
  id_ends.clear();
  lines.clear();
  findings.clear();
  found.clear();
  finding_ends.clear();
  leading_end = 0;
  leading = {};
}

void CaseOutputs::EndCase(std::string_view id, std::int64_t line) {
  // The ends are running totals, so a case must be ended before the next one writes to out.
  out_ends.push_back(out.Bytes().size());
  out_line_ends.push_back(out.line_ends());
  ids.append(id);
  id_ends.push_back(ids.size());
  lines.push_back(line);
}

}  // namespace korval
