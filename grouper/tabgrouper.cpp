/*
 * Turns one command line into one grouping run: the arguments are parsed, both dictionaries
 * loaded, and the input streamed block by block through GroupRecord into a temporary file, which
 * takes the output's name only after it has been closed without error. The parser reports a bad
 * command line through its return value and a message, while later failures travel as exceptions
 * to TabGrouperMain, which turns them into a message and exit code 1. The temporary name is
 * registered for removal on a stop while the file exists, so creating, renaming and deleting it
 * each go together with a change of that registration.
 */
#include "grouper/tabgrouper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/command_line.h"
#include "common/platform.h"
#include "common/shown_text.h"
#include "common/stop_signals.h"
#include "grouper/grouping.h"

namespace korval {

namespace {

constexpr std::string_view kProgram = "tabgrouper";

constexpr std::string_view kUsage =
    "usage: tabgrouper -i INPUT.gri -u OUTPUT.gro -it INPUT.dic -ut OUTPUT.dic [-e] [-g CODE]\n"
    "       tabgrouper --help | --version\n"
    "\n"
    "The table-driven stand-in for the outside DRG grouper: groups every 1625-byte record of\n"
    "the grouper input into a 1965-byte record of the grouper output, by the code tables of\n"
    "the two dictionaries. The engine starts it with the command line it builds from\n"
    "korval.ini.\n"
    "\n"
    "  -i INPUT.gri     the grouper input file\n"
    "  -u OUTPUT.gro    the grouper output file, written whole or not at all\n"
    "  -it INPUT.dic    the input dictionary (swissin2009.dic)\n"
    "  -ut OUTPUT.dic   the output dictionary (swissout2009.dic)\n"
    "  -e               extended output (accepted; the record is always the full one)\n"
    "  -g CODE          the grouper version code, digits such as 03111 (accepted, not used)\n"
    "  --help, -h       print this text\n"
    "  --version        print the version, the tables beside tabgrouper and the build\n"
    "\n"
    "Exit codes: 0 grouped; 1 a dictionary, the input or the output failed; 2 wrong command\n"
    "line.\n";

// The dictionaries that sit beside the program in every copy.
constexpr std::string_view kDictionaries[] = {"swissin2009.dic", "swissout2009.dic"};

// Records per block read and written at once.
constexpr std::size_t kBlockRecords = 4096;

// The result of fclose is dropped here, which suits the input and the failure paths. GroupFile
// closes a finished output by hand, because there the result matters.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno as it stands at the call, so it belongs directly after the call that failed.
std::string Reason() { return std::strerror(errno); }

// Reads up to `size` bytes, fewer only at the end of the file.
std::size_t ReadFully(std::FILE* f, char* buffer, std::size_t size, const std::string& name) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t n = std::fread(buffer + got, 1, size - got, f);
    got += n;
    // A short read alone does not end the loop; a read of no bytes does, and ferror then tells a
    // failure from the end of the file.
    if (n == 0) {
      if (std::ferror(f))
        throw GroupingError(name + ": cannot read the grouper input (" + Reason() + ")");
      break;
    }
  }
  return got;
}

// Records per block: a whole block for large inputs, no more than the file holds for small ones,
// so that grouping a single case does not first clear megabytes of buffer.
std::size_t BlockRecordsFor(std::FILE* in) {
  long start = std::ftell(in);
  // An input that cannot seek, such as a pipe, has no size to measure and gets the full block.
  if (start < 0 || std::fseek(in, 0, SEEK_END) != 0) return kBlockRecords;
  long end = std::ftell(in);
  if (std::fseek(in, start, SEEK_SET) != 0 || end < start) return kBlockRecords;
  // The extra record keeps the buffer larger than the file, so a small file is done after one
  // block. Three records are 4875 bytes and get room for four, 6500 bytes; the read comes up
  // short, which GroupInto takes as the end. An empty file still gets room for one.
  std::size_t records = static_cast<std::size_t>(end - start) / kTabInputRecordSize + 1;
  return records < kBlockRecords ? records : kBlockRecords;
}

// Returns the number of records grouped. The two names serve only the error messages; reading and
// writing go through the open streams.
std::uint64_t GroupInto(const GrouperDictionary& dict, std::FILE* in, const std::string& input,
                        std::FILE* out, const std::string& temp) {
  const std::size_t block_records = BlockRecordsFor(in);
  std::vector<char> in_block(block_records * kTabInputRecordSize);
  std::vector<char> out_block(block_records * kTabOutputRecordSize);
  auto work = std::make_unique<GroupedCase>();
  std::uint64_t records = 0;
  for (;;) {
    std::size_t got = ReadFully(in, in_block.data(), in_block.size(), input);
    std::size_t whole = got / kTabInputRecordSize;
    for (std::size_t r = 0; r < whole; ++r) {
      const char* record = in_block.data() + r * kTabInputRecordSize;
      const char* line_end = record + kInLineEnd.offset();
      if (line_end[0] != '\r' || line_end[1] != '\n') {
        // Counted from 1 over the whole file: `records` holds the earlier blocks and r the place
        // in this one. With 4096 records done and r = 1 this is record 4098, at byte offset 4097 *
        // 1625 = 6657625.
        const std::uint64_t number = records + r + 1;
        throw GroupingError(input + ": record " + std::to_string(number) + " (byte offset " +
                            std::to_string((number - 1) * kTabInputRecordSize) +
                            ") does not end with CR LF in columns 1624-1625; grouper input "
                            "records are 1625 bytes each");
      }
      // Record r of the input block fills slot r of the output block, so the output keeps the
      // input's order.
      GroupRecord(dict, record, out_block.data() + r * kTabOutputRecordSize, *work);
    }
    // The item size is a whole record, so fwrite returns records, not bytes, and compares directly
    // with `whole`.
    if (whole > 0 && std::fwrite(out_block.data(), kTabOutputRecordSize, whole, out) != whole)
      throw GroupingError(temp + ": cannot write the grouper output (" + Reason() + ")");
    records += whole;
    // A block that is not full marks the end of the input. A file that ends exactly with a full
    // block takes one more round, which reads nothing, writes nothing and returns here.
    if (got < in_block.size()) {
      // For an input of 3300 bytes, two whole records take 3250 and rest is 50: the message names
      // byte offset 3250 and record 3. `records` must already include this block for that.
      std::size_t rest = got - whole * kTabInputRecordSize;
      if (rest != 0) {
        throw GroupingError(
            input + ": ends with a partial record of " + std::to_string(rest) +
            " bytes at byte offset " + std::to_string(records * kTabInputRecordSize) + " (record " +
            std::to_string(records + 1) + "); grouper input records are 1625 bytes each");
      }
      return records;
    }
  }
}

}  // namespace

bool ParseTabGrouperArgs(const std::vector<std::string>& args, TabGrouperOptions& options,
                         std::string& error) {
  options = TabGrouperOptions{};
  bool seen_i = false, seen_u = false, seen_it = false, seen_ut = false, seen_g = false,
       seen_e = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "-h" || a == "--help") {
      // Help ends the parsing at once, with required options possibly still empty; a mistake in an
      // earlier argument is reported first.
      options.help = true;
      return true;
    }
    // The branches only choose where the value goes and which flag guards it; the checks after
    // them serve every option that takes a value.
    std::string* target = nullptr;
    bool* seen = nullptr;
    if (a == "-i") {
      target = &options.input, seen = &seen_i;
    } else if (a == "-u") {
      target = &options.output, seen = &seen_u;
    } else if (a == "-it") {
      target = &options.input_dictionary, seen = &seen_it;
    } else if (a == "-ut") {
      target = &options.output_dictionary, seen = &seen_ut;
    } else if (a == "-g") {
      target = &options.version_code, seen = &seen_g;
    } else if (a == "-e") {
      if (seen_e) {
        error = "option -e given twice";
        return false;
      }
      seen_e = options.extended = true;
      continue;
    } else {
      error = a.starts_with("-") ? "unknown option '" + a + "'" : "unexpected argument '" + a + "'";
      return false;
    }
    if (*seen) {
      error = "option " + a + " given twice";
      return false;
    }
    // The next argument is taken as the value whatever it looks like: "-i -e" names an input file
    // "-e". An empty argument counts as missing.
    if (k + 1 >= args.size() || args[k + 1].empty()) {
      error = "option " + a + " needs a value";
      return false;
    }
    *seen = true;
    *target = args[++k];
  }
  if (seen_g && options.version_code.find_first_not_of("0123456789") != std::string::npos) {
    error = "grouper version code '" + options.version_code + "' of -g is not digits (e.g. 03111)";
    return false;
  }
  // Names the first missing option in this order, even when several are missing; -g and -e are
  // optional.
  const char* missing = !seen_i    ? "-i"
                        : !seen_u  ? "-u"
                        : !seen_it ? "-it"
                        : !seen_ut ? "-ut"
                                   : nullptr;
  if (missing != nullptr) {
    error = std::string("option ") + missing + " is missing";
    return false;
  }
  return true;
}

std::uint64_t GroupFile(const GrouperDictionary& dict, const std::string& input,
                        const std::string& output) {
  // Opened before the temporary file is created, so a missing input leaves nothing to clean up.
  File in(std::fopen(input.c_str(), "rb"));
  if (!in) throw GroupingError(input + ": cannot open the grouper input (" + Reason() + ")");
  // The blocks are already large, so stdio needs no buffer of its own. setvbuf has to come before
  // any other operation on the stream.
  std::setvbuf(in.get(), nullptr, _IONBF, 0);
  const std::string temp = output + ".tmp";
  File out;
  {
    // A link planted at the temporary name is replaced, never written through; a stop removes
    // the file.
    StopHold hold;
    out.reset(CreateForWriting(temp, /*replace_link=*/true));
    if (out) RemoveOnStop(temp);
  }
  if (!out) throw GroupingError(temp + ": cannot create the grouper output (" + Reason() + ")");
  std::setvbuf(out.get(), nullptr, _IONBF, 0);
  try {
    std::uint64_t records = GroupInto(dict, in.get(), input, out.get(), temp);
    // A write error may show only at the close, so its result is checked before the rename.
    // release() gives up ownership first, so the handler below cannot close the stream a second
    // time.
    if (std::fclose(out.release()) != 0)
      throw GroupingError(temp + ": cannot write the grouper output (" + Reason() + ")");
    // Replaces an existing output on Windows too, where the C runtime's rename refuses a name
    // that is taken.
    std::error_code replaced;
    {
      StopHold hold;
      ReplaceFileWith(temp, output, replaced);
      // Only a successful replacement ends the registration here; after a failed one the temporary
      // file still exists and the handler below removes it.
      if (!replaced) KeepOnStop(temp);
    }
    if (replaced) {
      throw GroupingError(output + ": cannot replace the grouper output (" + replaced.message() +
                          ")");
    }
    return records;
  } catch (...) {
    // Closed before the deletion, as Windows normally refuses to delete an open file. After the
    // fclose above this does nothing.
    out.reset();
    StopHold hold;
    DeleteFileQuietly(temp);
    KeepOnStop(temp);
    throw;
  }
}

std::string DictionariesLine() {
  const std::string dir = ProgramDir();
  std::string line = "dictionaries (" + dir + "):";
  for (std::string_view name : kDictionaries) {
    line.append(" ").append(name);
    // The name is joined without a separator, so this relies on ProgramDir() ending in one.
    if (!FileExists(dir + std::string(name))) line.append(" (missing)");
  }
  return line;
}

int TabGrouperMain(const std::vector<std::string>& args, std::string& err) {
  // Answered before the parser runs, which would otherwise demand the required options.
  if (FindStandardRequest(args) == StandardRequest::kVersion) {
    return WriteVersion(ProgramVersionLine(kProgram), {DictionariesLine()});
  }
  TabGrouperOptions options;
  std::string error;
  if (!ParseTabGrouperArgs(args, options, error)) {
    err.append("tabgrouper: ").append(ShownText(error));
    err.append(" (try tabgrouper --help)\n");
    return kUsageExitCode;
  }
  // Has to come before the dictionaries are loaded, since a help request may leave their names
  // empty.
  if (options.help) return WriteHelp(kUsage);
  try {
    // Loaded inside the try block, so a dictionary failure also removes an earlier output and
    // gives exit code 1.
    GrouperDictionary dict = LoadDictionaries(options.input_dictionary, options.output_dictionary);
    GroupFile(dict, options.input, options.output);
    return 0;
  } catch (const std::exception& e) {
    // A failed run leaves no output file, not even one of an earlier run under the same name.
    DeleteFileQuietly(options.output);
    err.append("tabgrouper: ").append(ShownText(e.what())).append("\n");
    return 1;
  }
}

}  // namespace korval
