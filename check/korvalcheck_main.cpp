// korvalcheck: the federal statistics office's plausibility rules run on a SpiGes data file.
//
//   korvalcheck [--rules=FILE ...] [--codes=FOLDER] [--language=D|F|I|E] [--findings=FILE]
//               [--html=FILE] [--xlsx=FILE] [--strict] [--rule-seconds=S] [--rule-memory=MIB]
//               SPIGES.xml
//   korvalcheck --help | --version
//
// Exit codes: 0 the check ran (whatever it found); 1 a file cannot be read or written, a rule
// file or code list is malformed, the SpiGes file cannot be read, an output would replace an
// input (then nothing is written), or with --strict a rule was not run; 2 wrong command line.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// pcre2.h needs the width of a code unit defined before it is included; with 8 the plain name
// pcre2_config below stands for the function of the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "check/check_findings.h"
#include "check/check_report.h"
#include "check/check_run.h"
#include "check/check_workbook.h"
#include "check/korval_check.h"
#include "check/rule_messages.h"
#include "check/semicolon_csv.h"
#include "check/sql_lexer.h"
#include "common/command_line.h"
#include "common/errors.h"
#include "common/file_roles.h"
#include "common/platform.h"
#include "common/program_layout.h"
#include "common/staged_file.h"
#include "common/terminal.h"
#include "csv/findings_format.h"
#include "spiges/spiges_reader.h"

namespace korval {

namespace {

constexpr std::string_view kProgram = "korvalcheck";

// The defaults of 60 seconds and 512 MiB are only quoted here: Options leaves `bounds` as
// RuleBounds sets it, so this text has to be changed along with that type.
constexpr std::string_view kUsage =
    "Usage: korvalcheck [--rules=FILE ...] [--codes=FOLDER] [--language=D|F|I|E]\n"
    "                   [--findings=FILE] [--html=FILE] [--xlsx=FILE] [--strict] SPIGES_FILE\n"
    "       korvalcheck --help | --version\n"
    "\n"
    "Runs the plausibility rules of the federal statistics office (its rule file Rules_PRD.csv,\n"
    "published at github.com/SpiGes/Rules-PRD) on a SpiGes data file before it is delivered, and\n"
    "writes one finding per rule and row that fails it, in the office's words: the rule's name,\n"
    "its severity, the case, the line, the values its message names and the message. Rules that\n"
    "cannot run here (a table of the office's platform, a code list not given, SQL whose meaning\n"
    "cannot be kept) are listed with the reason. The summary goes to standard output.\n"
    "\n"
    "  --rules=FILE       a rule file (again for more); by default every .csv file in the\n"
    "                     folder rules beside korvalcheck (installed: /etc/korvalen/rules)\n"
    "  --codes=FOLDER     the office's code lists, one file CL_....csv per table (by default\n"
    "                     the folder codes beside the rules, when there)\n"
    "  --language=D|F|I|E the language of the messages (German, French, Italian, English;\n"
    "                     German where a rule has none in that language); default D\n"
    "  --findings=FILE    the findings file (CSV as the engine's X_findings.csv); by default\n"
    "                     SPIGES_FILE with its extension replaced by _check_findings.csv\n"
    "  --html=FILE        also write the summary and the findings as one HTML page\n"
    "  --xlsx=FILE        also write them as an Excel workbook: the summary, the findings with\n"
    "                     the columns of the findings file, the rules not run\n"
    "  --strict           a rule not run is an error: exit code 1\n"
    "  --rule-seconds=S   the time one rule may run (default 60)\n"
    "  --rule-memory=MIB  the memory one rule may take beyond the data (default 512)\n"
    "  --help, -h         print this text\n"
    "  --version          print the version, the rule files and code lists found by default\n"
    "\n"
    "FILE - writes that output on standard output instead of the summary. Outputs are written\n"
    "whole or not at all, and never over an input. Exit codes: 0 the check ran; 1 a file cannot\n"
    "be read or written, a rule file or code list is malformed, or with --strict a rule was not\n"
    "run; 2 wrong command line.\n";

// What the command line asks for, with defaults filled in by ParseArguments. After a full parse
// the SpiGes file, the rule files and the codes folder are set; an empty html_file or xlsx_file
// means that output is not wanted. When help or version is set, the other fields may still be
// unfilled.
struct Options {
  std::string spiges_file;
  std::vector<std::string> rule_files;
  std::string codes_folder;
  // Tells a folder the user named from the default one: without a code list in it, the first is an
  // error and the second is accepted.
  bool codes_given = false;
  RuleLanguage language = RuleLanguage::kGerman;
  std::string findings_file;
  std::string html_file;
  std::string xlsx_file;
  bool strict = false;
  RuleBounds bounds;
  bool help = false;
  bool version = false;

  // True when one output takes standard output; Run then leaves out the summary, which would
  // otherwise be mixed into that output.
  bool OutputOnStandardOutput() const {
    return IsStandardOutputName(findings_file) || IsStandardOutputName(html_file) ||
           IsStandardOutputName(xlsx_file);
  }
};

double PositiveNumber(std::string_view option, const std::string& value, double most) {
  double n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // The whole text must be used up: 0.5 is accepted, 60s is not. Written as !(n > 0), the test
  // also refuses nan, which from_chars can read and for which n <= 0 would be false.
  if (ec != std::errc() || end != value.data() + value.size() || !(n > 0) || n > most) {
    throw CommandLineError{std::string(option) + "=" + value + ": a number above 0, at most " +
                           std::to_string(static_cast<long long>(most))};
  }
  return n;
}

// A folder of the copy's own files: in the settings folder of an installed copy (/etc/korvalen/,
// which an administrator fills), beside the program in a portable one.
std::string DefaultFolder(std::string_view name) {
  const ProgramLayout layout = ThisProgramLayout();
  // The name is appended as it is, so both directories must end in a separator.
  return (layout.installed ? layout.settings_dir : layout.program_dir) + std::string(name);
}

// The .csv files of `folder`, in name order.
std::vector<std::string> CsvFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  // A folder that is not there gives an empty list, not an exception; ParseArguments turns that
  // into a usage error and VersionLines into a line saying none.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (UpperAscii(name).ends_with(".CSV") && entry.is_regular_file(error)) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads all arguments first and fills in defaults afterwards, since the default findings file
// depends on the SpiGes file, which may stand anywhere among the options. Throws CommandLineError
// for what it cannot accept. Help and version return before the later checks, so they need neither
// a SpiGes file nor a rule file.
Options ParseArguments(int argc, char** argv) {
  Options o;
  bool only_files = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    // A lone -, an empty argument and, after --, anything at all count as file names. A file
    // called -x.xml can thus be given as -- -x.xml.
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version" && argc == 2) {
      // Accepted only as the sole argument, hence the test of argc.
      o.version = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (TakeOptionValue(arg, "--rules", value)) {
      o.rule_files.push_back(value);
    } else if (TakeOptionValue(arg, "--codes", o.codes_folder)) {
      o.codes_given = true;
    } else if (TakeOptionValue(arg, "--findings", o.findings_file) ||
               TakeOptionValue(arg, "--html", o.html_file) ||
               TakeOptionValue(arg, "--xlsx", o.xlsx_file)) {
    } else if (TakeOptionValue(arg, "--language", value)) {
      if (!RuleLanguageOf(value, o.language)) {
        throw CommandLineError{"--language=" + value +
                               ": the messages exist in D (German), F (French), I (Italian) and "
                               "E (English)"};
      }
    } else if (TakeOptionValue(arg, "--rule-seconds", value)) {
      o.bounds.seconds = PositiveNumber("--rule-seconds", value, 86400);
    } else if (TakeOptionValue(arg, "--rule-memory", value)) {
      // Multiplied before the conversion to an integer, so fractions of a MiB count: 0.5 gives
      // 524288 bytes. The largest value, 65536 MiB, is 2^36 bytes and needs the 64-bit type.
      o.bounds.memory_bytes =
          static_cast<std::int64_t>(PositiveNumber("--rule-memory", value, 65536) * (1 << 20));
    } else {
      throw CommandLineError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if (o.help || o.version) return o;
  if (files.empty()) throw CommandLineError{"no SpiGes file named"};
  if (files.size() > 1)
    throw CommandLineError{"more than one SpiGes file named ('" + files[1] + "')"};
  o.spiges_file = files[0];
  // Each test adds 0 or 1, so the sum is the number of outputs sent to standard output.
  if (IsStandardOutputName(o.findings_file) + IsStandardOutputName(o.html_file) +
          IsStandardOutputName(o.xlsx_file) >
      1) {
    throw CommandLineError{
        "--findings=-, --html=- and --xlsx=-: only one output can go to "
        "standard output"};
  }
  if (o.rule_files.empty()) {
    o.rule_files = CsvFilesIn(DefaultFolder("rules"));
    if (o.rule_files.empty()) {
      throw CommandLineError{
          "no rule file: name one with --rules=FILE (the office publishes "
          "Rules_PRD.csv at github.com/SpiGes/Rules-PRD), or put it in " +
          DefaultFolder("rules")};
    }
  }
  // The default folder need not exist: FindCodeLists then returns no files and the check runs
  // without code lists.
  if (!o.codes_given) o.codes_folder = DefaultFolder("codes");
  if (o.findings_file.empty()) o.findings_file = CheckFindingsFileNameOf(o.spiges_file);
  return o;
}

// Registers each output file as written and each input as read, and asks FileRoles for the first
// clash. Returns its description, or an empty string when there is none. This has to come before
// Run, which opens the outputs.
std::string CheckOutputs(const Options& o, const std::vector<CodeListFile>& code_lists) {
  FileRoles files;
  auto is_file = [](const std::string& name) {
    return !name.empty() && !IsStandardOutputName(name);
  };
  if (is_file(o.findings_file)) files.Written("the findings file", o.findings_file);
  if (is_file(o.html_file)) files.Written("the HTML page", o.html_file);
  if (is_file(o.xlsx_file)) files.Written("the workbook", o.xlsx_file);
  files.Read("the SpiGes file", o.spiges_file);
  for (const std::string& f : o.rule_files) files.Read("the rule file", f);
  for (const CodeListFile& f : code_lists) files.Read("the code list", f.path);
  // The installed programs count as inputs too, so that an output whose name is that of one of
  // them is refused and does not overwrite it.
  const std::string dir = ProgramDir();
  for (std::string_view program : kInstalledPrograms) {
    files.Read("the program " + std::string(program), dir + std::string(program) + kProgramSuffix);
  }
  return files.FirstCollision();
}

void ReasonLine(std::string_view reason, std::string_view end) {
  WriteReasonLine(kProgram, reason, end);
}

std::string LibraryLine() {
  char pcre2[64] = "";
  // pcre2_config is not told the size of the buffer, so `pcre2` must be large enough for the
  // version text.
  pcre2_config(PCRE2_CONFIG_VERSION, pcre2);
  return std::string("SQLite ") + sqlite3_libversion() + ", PCRE2 " + pcre2;
}

// What --version prints below the version. Rule files are read in full to count their rules, while
// code lists are only listed with their size, so a malformed code list does not show here.
std::vector<std::string> VersionLines() {
  std::vector<std::string> lines;
  const std::string rules = DefaultFolder("rules");
  const std::vector<std::string> rule_files = CsvFilesIn(rules);
  if (rule_files.empty()) lines.push_back("rule files: none in " + rules);
  for (const std::string& f : rule_files) {
    std::string line = "rule file " + f + ": ";
    // Each file is read by itself, so its figures are in info[0], and a malformed one becomes a
    // line of the text instead of ending the list.
    try {
      std::vector<RuleFileInfo> info;
      ReadRuleFiles({f}, &info);
      line.append(std::to_string(info[0].bytes) + " bytes, " + std::to_string(info[0].rules) +
                  " rules");
    } catch (const CsvFileError& e) {
      line.append("not a rule file (").append(e.what()).append(")");
    }
    lines.push_back(line);
  }
  const std::string codes = DefaultFolder("codes");
  const std::vector<CodeListFile> code_lists = FindCodeLists(codes);
  if (code_lists.empty()) lines.push_back("code lists: none in " + codes);
  for (const CodeListFile& f : code_lists) {
    lines.push_back("code list " + f.path + ": " + std::to_string(f.bytes) + " bytes");
  }
  lines.push_back(LibraryLine());
  return lines;
}

// Runs the check, then writes the outputs in an order that matters: the findings and the page go
// to staged files, the workbook is written, and only then are the staged files committed. A
// FileError from the workbook thus comes before either Commit. Returns 0, or 1 when --strict is
// given and a rule was not run.
int Run(const Options& o, const std::vector<CodeListFile>& code_lists) {
  CheckOptions options;
  options.spiges_file = o.spiges_file;
  options.rule_files = o.rule_files;
  options.code_lists = code_lists;
  options.bounds = o.bounds;
  const CheckRun run = RunCheck(options);

  StagedFile findings(o.findings_file, DashName::kStandardOutput);
  WriteCheckFindings(run, o.language, o.strict, findings);
  std::optional<StagedFile> html;
  if (!o.html_file.empty()) {
    html.emplace(o.html_file, DashName::kStandardOutput);
    html->Write(CheckHtml(run, o.language, o.strict));
  }
  if (!o.xlsx_file.empty()) WriteCheckWorkbook(run, o.language, o.strict, o.xlsx_file);
  findings.Commit();
  if (html) html->Commit();
  if (!o.OutputOnStandardOutput()) {
    const std::string text = CheckSummaryText(run, o.language, o.findings_file);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // fwrite may only fill the buffer; a full disk or a closed pipe can show as late as the flush.
    if (std::fflush(stdout) != 0) throw FileError("standard output", "Can not write");
  }
  const std::int64_t not_run = static_cast<std::int64_t>(run.rules.size()) - run.RulesRun();
  // The outputs are already in place here: --strict changes the exit code and adds a message, it
  // does not hold back the files.
  if (o.strict && not_run > 0) {
    ReasonLine(std::to_string(not_run) + (not_run == 1 ? " rule was" : " rules were") +
                   " not run (--strict)",
               "");
    return 1;
  }
  return 0;
}

}  // namespace

// Goes from the cheap checks to the costly one: the command line, the code lists in the folder,
// clashes between files, binary output on a terminal, then the check itself. Whatever is refused
// before Run has opened no output. A wrong command line ends in UsageError, the other refusals in
// exit code 1.
int KorvalCheckMain(int argc, char** argv) {
  Options options;
  try {
    options = ParseArguments(argc, argv);
    if (options.help) return WriteHelp(kUsage);
    if (options.version) return WriteVersion(ProgramVersionLine(kProgram), VersionLines());
  } catch (const CommandLineError& e) {
    return UsageError(kProgram, e.message);
  }
  const std::vector<CodeListFile> code_lists = FindCodeLists(options.codes_folder);
  if (options.codes_given && code_lists.empty()) {
    ReasonLine("--codes=" + options.codes_folder + ": no code list (CL_....csv) in that folder",
               "; nothing was written");
    return 1;
  }
  if (const std::string collision = CheckOutputs(options, code_lists); !collision.empty()) {
    ReasonLine(collision, "; nothing was written");
    return 1;
  }
  // The workbook is a zip archive: its bytes on a terminal would be garbage, and some of them
  // control sequences the terminal acts on.
  if (IsStandardOutputName(options.xlsx_file) && StandardOutputIsTerminal()) {
    ReasonLine(
        "--xlsx=- writes a binary file, and standard output is a terminal: name a file, "
        "or send standard output to a file or a pipe",
        "; nothing was written");
    return 1;
  }
  // std::bad_alloc is caught before std::exception, its base class, or its own message would never
  // be used. Each handler prints one reason line and goes on to the return of 1 at the end.
  try {
    return Run(options, code_lists);
  } catch (const CsvFileError& e) {
    ReasonLine(e.what(), "; nothing was written");
  } catch (const SpigesError& e) {
    ReasonLine(e.what(), "; nothing was written");
  } catch (const CheckDatabaseError& e) {
    ReasonLine(e.what(), "; nothing was written");
  } catch (const FileError& e) {
    ReasonLine(e.what(), "; nothing was written");
  } catch (const std::bad_alloc&) {
    ReasonLine("out of memory checking " + options.spiges_file, "; nothing was written");
  } catch (const std::exception& e) {
    ReasonLine(options.spiges_file + ": " + e.what(), "; nothing was written");
  }
  return 1;
}

}  // namespace korval
