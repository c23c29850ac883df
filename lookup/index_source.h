// Reading the TSV source files of an index: one row per line, the key first, then columns 1, 2,
// ... separated by TAB. Empty lines and lines starting with "#" are skipped; a CR before the LF is
// dropped; all other bytes are taken as they are (code page 1252).
#pragma once

#include <string>
#include <vector>

namespace korval {

// One row of an index: its key and its columns (columns[0] is column 1).
struct IndexRow {
  std::string key;
  std::vector<std::string> columns;
};

struct IndexSources {
  std::vector<IndexRow> rows;         // in the order of the files and their lines
  std::vector<std::string> names;     // the files' names without their folders, in order
  std::vector<std::string> problems;  // "FILE:LINE: reason" (or "FILE: reason"), in order
};

// Reads the source files `paths` in order into `out`. Records a problem, and keeps reading to find
// the others, for: a file that cannot be read; a key that is empty or longer than 31 bytes; a
// value longer than 1024 bytes; a key seen before (in this or an earlier file; both places are
// named); a value containing "|" or "^" (they separate the fields of the result files); a value
// that reads as a number but not a finite one ("nan", "inf", "1e999"), which no column may hold;
// a NUL byte, or a CR that does not end the line; a UTF-8 byte order mark at the start of a file.
// Returns true when there is no problem.
bool ReadIndexSources(const std::vector<std::string>& paths, IndexSources& out);

}  // namespace korval
