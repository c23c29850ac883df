/*
 * Turns a command line into one of three jobs on index files: build one from TSV sources, print
 * one column of one row, or print every row. InxtoolMain checks the shape of the command and hands
 * over to Build, Get or Dump, whose result is the exit code. Data goes to standard output byte for
 * byte through Out, while messages go through Err, which makes control bytes visible. Get and Dump
 * do not check single writes; they end with FinishOutput, which finds a failure from any of them.
 */
#include "tools/inxtool.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "common/platform.h"
#include "common/shown_text.h"
#include "common/staged_file.h"
#include "lookup/column_lookup.h"
#include "lookup/index_meta.h"
#include "lookup/index_source.h"
#include "lookup/index_table.h"
#include "lookup/index_writer.h"
#include "lookup/read_mp_index.h"
#include "tools/tool_requests.h"

namespace korval {

namespace {

// A wrong command line has no constant here; its code is whatever UsageError returns.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;

// How many source problems are listed before the rest are only counted.
constexpr std::size_t kProblemsShown = 20;

constexpr std::string_view kProgram = "inxtool";

constexpr std::string_view kUsage =
    "usage: inxtool build [--catalogue=NAME] OUT.inx SOURCE.tsv [SOURCE.tsv ...]\n"
    "       inxtool get FILE.inx KEY COLUMN [LANGUAGE]\n"
    "       inxtool dump FILE.inx\n"
    "       inxtool --help | --version\n"
    "\n"
    "Builds, queries and dumps the index files (.inx) that hold the DRG rows, code lists and\n"
    "code tables.\n"
    "\n"
    "  build            reads the TSV sources and writes OUT.inx whole or not at all; a bad\n"
    "                   line is reported as FILE:LINE: reason and then nothing is written\n"
    "  --catalogue=NAME the catalogue's name, kept in the file's meta rows\n"
    "  get              prints the column COLUMN of the row KEY as the engine reads it, in\n"
    "                   LANGUAGE D (default) or F\n"
    "  dump             prints every row as TSV (key, then its columns)\n"
    "  --help, -h       print this text\n"
    "  --version        print the version, the tables beside inxtool and the build\n"
    "\n"
    "get and dump write to standard output. OUT.inx is a database and needs a file: \"-\"\n"
    "is refused there. Exit codes: 0 done; 1 a file cannot be read or written, or the\n"
    "sources were refused; 2 wrong command line.\n";

// One line on standard error; control bytes of keys and values from the sources or the index
// are shown as "\x1b", never sent to the terminal.
void Err(std::string_view text) {
  const std::string shown = ShownText(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
}

int Usage(std::string_view problem) { return UsageError(kProgram, problem); }

void Out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Flushes the standard output; a failed write (a full disk behind a redirection) must not pass
// for success.
int FinishOutput() {
  // The results of the single fwrite calls are ignored, so ferror is needed as well: it remembers
  // a write that failed before this last flush.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Err("inxtool: cannot write the standard output");
    return kExitFailed;
  }
  return kExitDone;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Asks the file system instead of comparing the names, so links and different spellings of one
  // path are found. An output that does not exist yet gives an error and so counts as a different
  // file.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The checks come before any reading, and all sources are read before anything is written, so a
// refused source leaves OUT.inx untouched.
int Build(const std::string& out, const std::vector<std::string>& sources,
          const std::string& catalogue) {
  if (IsStandardOutputName(out)) {
    return Usage("an index file is a database and cannot go to standard output; name a file");
  }
  for (const std::string& source : sources) {
    if (SameFile(out, source)) {
      Err("inxtool: " + out + " is also a source file; it is not overwritten");
      return kExitFailed;
    }
  }
  IndexSources read;
  if (!ReadIndexSources(sources, read)) {
    // With 25 problems 20 are listed and the next line says "... and 5 more problems"; with
    // exactly 20 that line is left out.
    std::size_t shown = std::min(read.problems.size(), kProblemsShown);
    for (std::size_t i = 0; i < shown; ++i) Err(read.problems[i]);
    if (read.problems.size() > shown) {
      Err("inxtool: ... and " + std::to_string(read.problems.size() - shown) + " more problems");
    }
    Err("inxtool: " + out + " not written");
    return kExitFailed;
  }
  std::string error;
  if (!WriteIndexFile(out, read.rows, read.names, error, catalogue)) {
    Err("inxtool: " + error);
    return kExitFailed;
  }
  return kExitDone;
}

int Get(const std::string& file, std::string_view key, std::string_view column_text,
        std::string_view language) {
  std::int32_t column = 0;
  auto [end, ec] =
      std::from_chars(column_text.data(), column_text.data() + column_text.size(), column);
  // The whole text has to be used up: "12x" stops at the x and is refused, as are "+1" and numbers
  // beyond 32 bits. A minus sign does parse, so negative columns go on to the lookup.
  if (ec != std::errc() || end != column_text.data() + column_text.size()) {
    return Usage("COLUMN must be a whole number, not \"" + std::string(column_text) + "\"");
  }
  if (language.size() != 1) {
    return Usage("LANGUAGE must be one character, not \"" + std::string(language) + "\"");
  }
  std::string why, note;
  IndexHandle handle = ReadMPIndex_Open(file.c_str(), &why, &note);
  if (!ReadMPIndex_IsOpen(handle)) {
    Err("inxtool: cannot open the index file " + why);
    return kExitFailed;
  }
  // A note does not stop the query; it goes to standard error so that the output holds only the
  // value.
  if (!note.empty()) Err("inxtool: note: " + note);
  // The language shift adds one to the column; past the largest number there is no column.
  bool shifted = language[0] != 'D' && language[0] != 'd';
  // In another language than D the largest 32-bit column would overflow when one is added, so the
  // lookup is skipped and an empty line is printed.
  if (!(shifted && column == std::numeric_limits<std::int32_t>::max())) {
    ColumnLookup lookup;
    Out(lookup.Get(handle, key, column, language[0]));
  }
  Out("\n");
  ReadMPIndex_Close(handle);
  return FinishOutput();
}

int Dump(const std::string& file) {
  IndexTable table;
  std::string error, note;
  if (!table.Load(file.c_str(), error, note)) {
    Err("inxtool: cannot open the index file " + file + ": " + error);
    return kExitFailed;
  }
  if (!note.empty()) Err("inxtool: note: " + file + ": " + note + "; its rows were read instead");
  // Key and columns go out raw, without ShownText, because the output is data. Columns count from
  // 1; the key is not one of them.
  table.ForEachRow([](const IndexTable::RowView& row) {
    Out(row.key());
    for (std::uint32_t c = 1; c <= row.column_count(); ++c) {
      Out("\t");
      Out(row.Column(c));
    }
    Out("\n");
  });
  return FinishOutput();
}

}  // namespace

int InxtoolMain(int argc, char** argv) {
  // argc may be 0, and then there is no program name to skip; both bounds fall together and the
  // list is empty.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (const std::optional<int> answered = AnswerToolRequest(args, kUsage, kProgram)) {
    return *answered;
  }
  if (args.empty()) return Usage("no command given (build, get or dump)");
  const std::string& command = args[0];
  // build --catalogue=NAME: the name of the catalogue, kept in the file's meta rows.
  constexpr std::string_view kCatalogueOption = "--catalogue=";
  std::string catalogue;
  // The option is recognised only directly after build; elsewhere it would be taken as a file
  // name.
  if (command == "build" && args.size() >= 2 && args[1].starts_with(kCatalogueOption)) {
    catalogue = args[1].substr(kCatalogueOption.size());
    if (catalogue.empty()) return Usage("--catalogue= needs a name");
    // Removing it lets the count below see only OUT.inx and the sources. The reference command
    // stays valid, since erasing a later element does not move args[0].
    args.erase(args.begin() + 1);
  }
  if (command == "build" && args.size() >= 3) {
    return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()), catalogue);
  }
  if (command == "get" && (args.size() == 4 || args.size() == 5)) {
    // Get keeps only views of its arguments; the temporary "D" lives until the call has returned.
    return Get(args[1], args[2], args[3], args.size() == 5 ? args[4] : std::string("D"));
  }
  if (command == "dump" && args.size() == 2) return Dump(args[1]);
  // Commands that are known but came with a wrong number of arguments drop through to the last
  // message.
  if (command != "build" && command != "get" && command != "dump") {
    return Usage("unknown command \"" + command + "\"");
  }
  return Usage("wrong number of arguments for " + command);
}

}  // namespace korval
