// inxtool: builds, queries and dumps index files (`.inx`).
//
//   inxtool build [--catalogue=NAME] OUT.inx SOURCE.tsv [SOURCE.tsv ...]
//       Reads the TSV sources (see lookup/index_source.h) and writes OUT.inx whole or not at all;
//       NAME is kept as the file's meta row "catalogue" ("demonstration" for the bundled tables).
//       A source problem is reported as "FILE:LINE: reason" on the standard error; then nothing
//       is written and an existing OUT.inx stays as it was.
//   inxtool get FILE.inx KEY COLUMN [LANGUAGE]
//       Prints what LookupColumn returns for KEY and COLUMN in LANGUAGE (default D), then LF.
//   inxtool dump FILE.inx
//       Prints the rows as TSV (key, then its columns; LF line ends) in the order of the file.
//
// Exit codes: 0 done; 1 a file cannot be read or written, or the sources were refused; 2 wrong
// command line (one line on the standard error). --help and --version answer on the standard
// output.
#pragma once

namespace korval {

// Runs inxtool with `argc`/`argv` as given to main; returns the exit code.
int InxtoolMain(int argc, char** argv);

}  // namespace korval
