// korvalreport: the case-mix report of a result file on standard output, and on request as CSV,
// JSON or HTML.
//
//   korvalreport [--csv=FILE [--excel]] [--html=FILE] [--xlsx=FILE] [--json] [--language=D|F]
//                [--base-rate=AMOUNT] RESULT_FILE
//   korvalreport --compare [options] OLD_RESULT NEW_RESULT
//   korvalreport --help | --version
//
// Exit codes: 0 done; 1 the result file cannot be read or is not a result file, an output file
// cannot be written (then no output file is left, and an existing one keeps its content), or an
// output would replace the result file, an index file or a program beside korvalreport (then
// nothing is written); 2 wrong command line.
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/file_roles.h"
#include "common/platform.h"
#include "common/program_layout.h"
#include "common/shown_text.h"
#include "common/staged_file.h"
#include "common/terminal.h"
#include "lookup/index_meta.h"
#include "report/compare/compare_csv.h"
#include "report/compare/compare_output.h"
#include "report/compare/compare_workbook.h"
#include "report/csv_output.h"
#include "csv/findings_format.h"
#include "report/korval_report.h"
#include "report/labels.h"
#include "report/report_context.h"
#include "report/report_output.h"
#include "report/report_workbook.h"
#include "report/summary.h"

namespace korval {

namespace {

constexpr std::string_view kProgram = "korvalreport";

// Plain text that follows no constant: a change of kTopGroups, for example, has to be repeated
// here by hand.
constexpr std::string_view kUsage =
    "Usage: korvalreport [--csv=FILE [--excel]] [--html=FILE] [--json] [--language=D|F]\n"
    "                    [--xlsx=FILE] [--base-rate=AMOUNT] RESULT_FILE\n"
    "       korvalreport --compare [same options] OLD_RESULT_FILE NEW_RESULT_FILE\n"
    "       korvalreport --help | --version\n"
    "\n"
    "Reads a result file of korval (full result lines of 217 fields, or the short layouts of\n"
    "record mode and MEDSTATFAC) and prints its case-mix summary on standard output: cases, cases\n"
    "not groupable, cases reassigned by the SPG rules, case mix and case mix index, care days\n"
    "and day-mix index, outlier classes, stays, the top 15 groups and a table per major\n"
    "diagnostic category; with --base-rate the revenue too.\n"
    "\n"
    "  --csv=FILE       also write the results as CSV (UTF-8, header row, one column per field)\n"
    "  --excel          write the CSV as a spreadsheet set up for Switzerland opens it: \";\"\n"
    "                   between fields, a byte-order mark, texts that would read as a formula\n"
    "                   guarded with a leading \"'\"\n"
    "  --html=FILE      also write the report as one HTML file with charts\n"
    "  --xlsx=FILE      also write the report as an Excel workbook: an overview, the cases, every\n"
    "                   result field and the findings (with --compare: the changed cases); codes\n"
    "                   stay text (05, 0293, 6.0), figures are numbers, dates are dates\n"
    "  --base-rate=AMOUNT  francs per cost weight 1.0 (e.g. 9650.50): the revenue of every case\n"
    "                   (weight x base rate) and its totals, and in --compare the revenue change\n"
    "                   split as the case-mix change is\n"
    "  --json           print the summary as JSON instead of text\n"
    "  --language=D|F   German or French labels (the first letter counts); by default the\n"
    "                   language of the result file's texts\n"
    "  --compare        compare two result files of the same cases (old, then new): cases in\n"
    "                   both and in one only, case mix and CMI of each and what moved them,\n"
    "                   changes of group, outlier class, category and SPG path; the CSV then\n"
    "                   holds one row per changed case, old and new side by side\n"
    "  --help, -h       print this text\n"
    "  --version        print the version, the tables beside korvalreport and the build\n"
    "\n"
    "FILE - writes that output on standard output instead of the summary; only one output can\n"
    "go there, and not together with --json. Output files are written whole or not at all; a\n"
    "device (/dev/null) is written to, never replaced. Exit codes: 0 done; 1 a file cannot be read or written, is not a result file,\n"
    "or an output would replace the result file, an index file or a program; 2 wrong command\n"
    "line.\n";

// The command line after parsing. An empty output name means that this output was not asked for.
// With --compare, result_file holds the old file. When help or version is set, the file names are
// not filled in and the options have not been checked against each other.
struct Options {
  std::string result_file;
  std::string new_file;  // --compare: the second file
  bool compare = false;
  bool excel = false;
  std::string csv_file;
  std::string html_file;
  std::string xlsx_file;
  std::optional<BaseRate> base_rate;
  bool json = false;
  char language = 0;  // 0: the file's
  bool help = false;
  bool version = false;

  // True when an output file option names standard output: the summary is then not printed.
  bool OutputOnStandardOutput() const {
    return IsStandardOutputName(csv_file) || IsStandardOutputName(html_file) ||
           IsStandardOutputName(xlsx_file);
  }
};

// Reads the arguments in one pass, then checks the options against each other, so their order on
// the command line does not matter. The first thing wrong is thrown as a CommandLineError, which
// KorvalReportMain turns into the usage error.
Options ParseArguments(int argc, char** argv) {
  Options o;
  bool only_files = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    // A lone "-" and an empty argument count as file names, and after "--" everything does, which
    // is how a result file whose name begins with "-" can be given. The test for empty has to
    // stand before arg[0].
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version" && argc == 2) {
      // Accepted only as the sole argument; beside others, --version ends in the unknown option
      // error below.
      o.version = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--compare") {
      o.compare = true;
    } else if (arg == "--excel") {
      o.excel = true;
    } else if (TakeOptionValue(arg, "--csv", o.csv_file) ||
               TakeOptionValue(arg, "--html", o.html_file) ||
               TakeOptionValue(arg, "--xlsx", o.xlsx_file)) {
    } else if (TakeOptionValue(arg, "--base-rate", value)) {
      // ParseBaseRate returns nothing for an amount it does not accept and leaves the explanation
      // in `reason`, which goes into the message behind the value as typed.
      std::string reason;
      o.base_rate = ParseBaseRate(value, reason);
      if (!o.base_rate) throw CommandLineError{"--base-rate=" + value + ": " + reason};
    } else if (TakeOptionValue(arg, "--language", value)) {
      // Only the first letter counts, so "Deutsch" works like "D". The fallback of 0 makes an
      // unknown letter recognisable, because 0 otherwise stands for the file's own language.
      o.language = LabelLanguage(value[0], 0);
      if (o.language == 0) {
        throw CommandLineError{"--language=" + value + ": the labels exist in D (German) and F (French)"};
      }
    } else {
      throw CommandLineError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  // Leaves before the checks below, so "--help --excel" prints the help although --csv is missing.
  // An unknown option has already been thrown in the loop, even beside --help.
  if (o.help || o.version) return o;
  if (o.excel && o.csv_file.empty()) throw CommandLineError{"--excel needs --csv=FILE"};
  std::vector<std::string> dashes;
  // Collects the outputs that name standard output, in the spelling the message shows: --csv=-
  // with --xlsx=- gives "--csv=- and --xlsx=- both name standard output". A single one is allowed.
  for (const auto& [name, file] : {std::pair{"--csv=-", &o.csv_file},
                                   std::pair{"--html=-", &o.html_file},
                                   std::pair{"--xlsx=-", &o.xlsx_file}}) {
    if (IsStandardOutputName(*file)) dashes.emplace_back(name);
  }
  if (dashes.size() == 2) {
    throw CommandLineError{dashes[0] + " and " + dashes[1] +
                           " both name standard output; one of them can go there"};
  }
  if (dashes.size() == 3) {
    throw CommandLineError{"--csv=-, --html=- and --xlsx=- all name standard output; one of them "
                           "can go there"};
  }
  if (o.json && o.OutputOnStandardOutput()) {
    throw CommandLineError{"--json prints on standard output, which an output named - takes; leave "
                     "one of them out"};
  }
  // A comparison needs exactly two files and takes the first as the old one; swapping them would
  // turn the direction of every change.
  if (o.compare) {
    if (files.size() != 2) {
      throw CommandLineError{"--compare needs two result files, the old one and the new one (" +
                       std::to_string(files.size()) + " named)"};
    }
    o.result_file = files[0];
    o.new_file = files[1];
    return o;
  }
  if (files.empty()) throw CommandLineError{"no result file named"};
  if (files.size() > 1) throw CommandLineError{"more than one result file named ('" + files[1] + "')"};
  o.result_file = files[0];
  return o;
}

// An output that would replace the result file it reads, an index file or a program of the
// installation, or both outputs on one file: the reason, or empty.
std::string CheckOutputs(const Options& o) {
  // Outputs are registered as written, and files that must keep their content as read;
  // FirstCollision then gives the reason if an output meets another registered file. This only
  // compares roles and has to run before an output is opened.
  FileRoles files;
  // An option not given and standard output have no file name that could collide, so they are not
  // registered.
  auto is_file = [](const std::string& name) {
    return !name.empty() && !IsStandardOutputName(name);
  };
  if (is_file(o.csv_file)) files.Written("the CSV file", o.csv_file);
  if (is_file(o.html_file)) files.Written("the HTML report", o.html_file);
  if (is_file(o.xlsx_file)) files.Written("the workbook", o.xlsx_file);
  files.Read(o.compare ? "the old result file" : "the result file", o.result_file);
  if (o.compare) files.Read("the new result file", o.new_file);
  files.Read("the result's findings file", FindingsFileNameOf(o.result_file));
  // The file names are appended directly, so the directory has to come with its trailing
  // separator.
  const std::string dir = ProgramDir();
  files.Read("the index file drg.inx", dir + "drg.inx");
  files.Read("the index file dom.inx", dir + "dom.inx");
  for (std::string_view program : kInstalledPrograms) {
    files.Read("the program " + std::string(program), dir + std::string(program) + kProgramSuffix);
  }
  return files.FirstCollision();
}

// One line on standard error: the program's name, the reason as messages show texts (a control
// byte from the result file's lines as "\x1b"), and how it ended.
void ReasonLine(std::string_view reason, std::string_view end) {
  WriteReasonLine(kProgram, reason, end);
}

// The summary on standard output, unless an output file took it.
int WriteSummary(const Options& o, std::string_view text) {
  // The flush runs even when an output took standard output. It brings out what is still buffered
  // while a failure can be reported: it becomes a FileError and the exit code 1.
  if (!o.OutputOnStandardOutput()) std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) throw FileError("standard output", "Can not write");
  return 0;
}

// Compares two result files and writes the outputs asked for. The CSV and HTML files are opened,
// filled and only then committed, after the workbook and the summary text have been made; an
// exception before that point leaves both uncommitted.
int RunComparison(const Options& o) {
  std::optional<CompareCsv> csv;
  if (!o.csv_file.empty()) {
    // Created before the comparison because CompareResultFiles is handed the CSV while it reads;
    // without --csv it gets a null pointer.
    csv.emplace(o.csv_file, DialectFor(o.csv_file, o.excel ? kSpreadsheetCsv : kPlainCsv),
                o.base_rate);
  }
  Comparison c = CompareResultFiles(o.result_file, o.new_file, csv ? &*csv : nullptr, true);
  // A language from the command line wins; 0 falls back to the one the comparison found.
  const char language = o.language != 0 ? o.language : c.language;
  ReportContext context = MakeReportContext({&c.old_file, &c.new_file});
  // MakeReportContext sees only the summaries, so the rate has to be added here; without this line
  // the reports made from the context would lack the revenue.
  context.base_rate = o.base_rate;
  std::optional<StagedFile> html;
  if (!o.html_file.empty()) {
    // DashName::kStandardOutput is what lets --html=- go to standard output.
    html.emplace(o.html_file, DashName::kStandardOutput);
    html->Write(CompareHtml(c, context, language));
  }
  if (!o.xlsx_file.empty()) {
    WriteCompareWorkbook(o.result_file, o.new_file, c, context, language, o.xlsx_file);
  }
  std::string text = o.json ? CompareJson(c, context) : CompareText(c, context, language);
  if (csv) csv->Commit();
  if (html) html->Commit();
  return WriteSummary(o, text);
}

// Reports on a single result file, with the same order as RunComparison: read, build each output,
// commit, then print the summary.
int Run(const Options& o) {
  if (o.compare) return RunComparison(o);
  std::optional<CsvOutput> csv;
  if (!o.csv_file.empty()) {
    csv.emplace(o.csv_file, DialectFor(o.csv_file, o.excel ? kSpreadsheetCsv : kPlainCsv),
                o.base_rate);
  }
  // The CSV is handed to the reading itself, so one call serves both the summary and the CSV.
  Summary summary = SummariseResultFile(o.result_file, csv ? &*csv : nullptr, true);
  // A weight too large for exact revenue sums matters only when revenue was asked for; without
  // --base-rate the report goes on. The error names the line and field, and since it is thrown
  // before the commits, the CSV is not put in place.
  if (o.base_rate && summary.weight_beyond) {
    const Summary::WeightBeyond& w = *summary.weight_beyond;
    throw ReportError(o.result_file, w.line, w.place.field, w.place.name,
                      "'" + w.text + "' is beyond the weights whose revenue can be summed exactly");
  }
  const char language = o.language != 0 ? o.language : summary.file_language;
  ReportContext context = MakeReportContext({&summary});
  context.base_rate = o.base_rate;

  std::optional<StagedFile> html;
  if (!o.html_file.empty()) {
    html.emplace(o.html_file, DashName::kStandardOutput);
    html->Write(HtmlReport(summary, context, language));
  }
  if (!o.xlsx_file.empty()) {
    WriteReportWorkbook(o.result_file, summary, context, language, o.xlsx_file);
  }
  // JsonReport takes no language: --language changes the labels of the text, HTML and workbook,
  // while the JSON keeps the texts in the language of the file.
  std::string text = o.json ? JsonReport(summary, context) : TextReport(summary, context, language);
  // Commits stand after the last building step, so a failure in the workbook or the summary text
  // does not replace an existing CSV or HTML file.
  if (csv) csv->Commit();
  if (html) html->Commit();
  return WriteSummary(o, text);
}

}  // namespace

// Works in stages, each of which can end the program: parse the arguments, check the output names,
// refuse a workbook on a terminal, then run. Help and version return before any file name is
// looked at.
int KorvalReportMain(int argc, char** argv) {
  Options options;
  try {
    options = ParseArguments(argc, argv);
    if (options.help) return WriteHelp(kUsage);
    if (options.version) {
      return WriteVersion(ProgramVersionLine(kProgram),
                          {CostWeightVersionsLine(ProgramDir() + "drg.inx")});
    }
  } catch (const CommandLineError& e) {
    return UsageError(kProgram, e.message);
  }
  // Checked before Run opens an output, which is why the message can say that nothing was written.
  if (const std::string collision = CheckOutputs(options); !collision.empty()) {
    ReasonLine(collision, "; nothing was written");
    return 1;
  }
  // The workbook is a zip archive: its bytes on a terminal would be garbage, and some of them
  // control sequences the terminal acts on.
  if (IsStandardOutputName(options.xlsx_file) && StandardOutputIsTerminal()) {
    ReasonLine("--xlsx=- writes a binary file, and standard output is a terminal: name a file, "
               "or send standard output to a file or a pipe",
               "; nothing was written");
    return 1;
  }
  try {
    // Success returns from inside the block; each handler below prints one line and falls through
    // to the exit code 1. ReportError and FileError messages already name their file and are shown
    // as they are.
    return Run(options);
  } catch (const ReportError& e) {
    ReasonLine(e.what(), "; no report written");
  } catch (const FileError& e) {
    ReasonLine(e.what(), "; no report written");
  } catch (const std::bad_alloc&) {
    // This exception and the general one below carry no file name of their own, so the result file
    // is added. The general handler has to stay last, or it would take the cases before it.
    ReasonLine("out of memory reading " + options.result_file, "; no report written");
  } catch (const std::exception& e) {
    ReasonLine(options.result_file + ": " + e.what(), "; no report written");
  }
  return 1;
}

}  // namespace korval
