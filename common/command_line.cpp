/*
 * Handles what command-line programs share: finding a help or version request, splitting
 * --name=value options and writing the answers. Requested text goes to standard output through
 * WriteOut, whose result serves as the exit code, while reasons and usage errors go to standard
 * error. TakeOptionValue throws CommandLineError for a missing value and prints nothing itself;
 * UsageError prints a message and returns the exit code for it.
 */
#include "common/command_line.h"

#include <cerrno>
#include <cstdio>

#include "common/build_info.h"
#include "common/errors.h"
#include "common/korval_global.h"
#include "common/program_layout.h"
#include "common/shown_text.h"
#include "common/text_file.h"

namespace korval {

namespace {

// Writes `text` on standard output and makes sure it arrived: a help text piped into a full
// disk must not end with exit code 0.
int WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // fwrite may only have filled the buffer, so a full disk can first show at the flush; ferror
  // also catches a write that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const std::string line = "cannot write the standard output: " + SystemReason(errno) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
  }
  return 0;
}

std::string CompilerName() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

}  // namespace

// Help wins wherever it stands among the arguments, but --version counts only when it is the sole
// one.
StandardRequest FindStandardRequest(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return StandardRequest::kHelp;
  }
  if (args.size() == 1 && args[0] == "--version") return StandardRequest::kVersion;
  return StandardRequest::kNone;
}

int WriteHelp(std::string_view usage) { return WriteOut(usage); }

int WriteVersion(std::string_view first_line, const std::vector<std::string>& lines) {
  std::string text(first_line);
  text.push_back('\n');
  for (const std::string& line : lines) text.append(ShownText(line)).push_back('\n');
  const ProgramLayout layout = ThisProgramLayout();
  text.append(ShownText(
      VersionTableLine(SettingsFile(layout.settings_dir, layout.program_dir, "auto.txt"))));
  text.push_back('\n');
  text.append("build: ").append(BuildDescription()).push_back('\n');
  return WriteOut(text);
}

std::string ProgramVersionLine(std::string_view program) {
  return std::string(program) + " (" + std::string(kProgramName) + " " + kBuildPackageVersion + ")";
}

std::string BuildDescription() {
  std::string text = CompilerName();
  if (kBuildCommit[0] != '\0') {
    text.append(", commit ").append(kBuildCommit);
    if (kBuildCommitDate[0] != '\0') text.append(" of ").append(kBuildCommitDate);
  } else {
    text.append(", built outside a git checkout");
  }
  return text;
}

// For the name --out, the argument --out=a=b gives the value a=b, --output=x returns false so that
// another option can claim it, and both --out and --out= throw. In the last case `value` has
// already been emptied.
bool TakeOptionValue(std::string_view arg, std::string_view name, std::string& value) {
  if (!arg.starts_with(name)) return false;
  arg.remove_prefix(name.size());
  if (arg.empty()) {
    throw CommandLineError{"option " + std::string(name) + " needs a value: " + std::string(name) +
                           "=..."};
  }
  if (arg[0] != '=') return false;  // another option that starts alike
  value.assign(arg.substr(1));
  if (value.empty()) throw CommandLineError{"option " + std::string(name) + "= needs a value"};
  return true;
}

void WriteReasonLine(std::string_view program, std::string_view reason, std::string_view end) {
  std::string line(program);
  line.append(": ").append(ShownText(reason)).append(end).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(std::string_view program, std::string_view message) {
  std::string line(program);
  line.append(": ").append(ShownText(message)).append(" (try ").append(program);
  line.append(" --help)\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  return kUsageExitCode;
}

// The error number is passed in, so the caller can save errno before another call changes it.
std::string CannotMessage(std::string_view action, std::string_view file, int error) {
  std::string text("cannot ");
  text.append(action).append(" ").append(file).append(": ").append(SystemReason(error));
  return text;
}

// A table that cannot be opened or read does not stop the version output: the reason takes the
// place of the rows.
std::string VersionTableLine(const std::string& path) {
  std::string line = "auto.txt (" + path + "): ";
  LineReader in;
  if (!in.Open(path)) return line + "cannot be read: " + SystemReason(errno);
  std::string rows;
  try {
    in.ReadLine();  // the heading
    while (!in.AtEnd()) {
      std::string_view row = in.ReadLine();
      // A data row sorts after "0" byte by byte, as the engine reads the table.
      if (!(row > std::string_view("0"))) continue;
      // Each call takes the next field off the front of the row, so these four must stay in the
      // order of the table's columns.
      const std::string first(SplitField(row));
      const std::string last(SplitField(row));
      const std::string cost_weight(SplitField(row));
      const std::string grouper(SplitField(row));
      if (!rows.empty()) rows.append(", ");
      rows.append(first).append("-").append(last).append(" ").append(cost_weight);
      rows.append(" with grouper ").append(grouper);
    }
  } catch (const FileError& e) {
    // Rows gathered before the failure are dropped, so a partial table is not shown as a whole
    // one.
    return line + e.what();
  }
  return line + (rows.empty() ? std::string("no rows") : rows);
}

}  // namespace korval
