#include "engine/korval_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/program_layout.h"
#include "common/shown_text.h"
#include "common/stop_signals.h"
#include "common/text_file.h"
#include "csv/findings_format.h"
#include "engine/grouper_input.h"
#include "engine/grouper_run.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "engine/result_loop.h"
#include "engine/single_case.h"
#include "engine/spiges_input.h"
#include "engine/usage.h"
#include "lookup/index_meta.h"
#include "report/korval_report.h"

namespace korval {

namespace {

std::string VersionLine() {
  std::string line(kProgramName);
  line.append("-").append(kProgramVersion).append("-").append(kProgramDate).append(kLineEnd);
  return line;
}

// Names an index file that could not be opened, once per file: its lookups all read as empty,
// which would otherwise pass unnoticed. On the console when messages are on, and always as a
// warning with the reason.
void ReportIndexFile(const TKorvalener& run, IndexHandle handle, const char* name,
                     const std::string& error) {
  if (ReadMPIndex_IsOpen(handle)) return;
  Say(run, "Can not open index file: ", run.Settings.AppDir + name);
  Warn("index file " + error + "; every lookup in it reads as empty");
}

// The case-mix report of the finished result file, as korvalreport writes it; its labels follow
// the run's -language, and without it the language of most of the file's texts. A report that
// cannot be written stops the run (the result file stays as it is).
void WriteReport(const TKorvalener& run) {
  try {
    const RunSettings& s = run.Settings;
    WriteHtmlReport(s.OutFileName, s.ReportFileName, s.ReportLanguage);
  } catch (const ReportError& e) {
    throw OrderlyStop(1, std::string("the report was not written: ") + e.what());
  }
}

// One line "korval: " and `text` on standard error: a stop's reason, the findings and summary
// lines of a normal end. A control byte from a file or a name is shown escaped ("\x1b").
void WriteStderrLine(const std::string& text) {
  std::string line("korval: ");
  line.append(ShownText(text)).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Puts the findings file in place, so that the report written after it counts the findings.
// Returns the line that names it, or the warning that it could not be written; empty without
// findings.
std::string CommitFindings(TKorvalener& run) {
  FindingsFile& f = run.Findings;
  if (f.rows() == 0) return {};
  const std::string counts = FindingsCountsText(f.cases(), f.errors(), f.warnings());
  std::string error;
  if (f.path().empty()) {
    return "warning: " + counts + " not written: the result " + run.Settings.OutFileName +
           " is no file that a findings file could stand beside";
  }
  if (!f.Commit(error)) return "warning: " + counts + " not written: " + error;
  return counts + ": " + f.path();
}

// Puts the findings file and the result in place together, the result first (a stop waits for
// both): so that the report written after them counts the findings. Returns the line that names
// the findings file, as CommitFindings. A stop from now on loses only what comes after.
std::string PutResultsInPlace(TKorvalener& run) {
  StopHold hold;
  PutResultInPlace(run);
  const std::string findings = CommitFindings(run);
  const RunSettings& s = run.Settings;
  SetStopLoss(s.ReportRequested ? "no report written (the result " + s.OutFileName + " is complete)"
                                : "the result " + s.OutFileName + " is complete");
  return findings;
}

// A run that ends on a failure keeps what its result was given, as a result written in place
// would: the lines written before the failure stay under the result's name.
void KeepResultOfFailedRun(TKorvalener* run) {
  if (run == nullptr) return;
  try {
    PutResultInPlace(*run);
  } catch (const FileError& e) {
    Warn(e.what());
  } catch (...) {
  }
}

// The line after every normal end: what was read and written.
std::string SummaryLine(const TKorvalener& run) {
  return std::to_string(run.Counts.cases) + " cases read, " +
         std::to_string(run.Counts.result_lines) + " result lines written, " +
         std::to_string(run.Counts.not_groupable) + " not groupable, " +
         std::to_string(run.Findings.cases()) + " cases with findings: " + run.Settings.OutFileName;
}

// `korval --version`: the version line exactly as "-v" writes it (CR LF), then the tables this copy
// finds, the grouper versions it knows and the build.
int WriteVersionAnswer(const ProgramLayout& layout) {
  std::string first = VersionLine();
  first.pop_back();  // WriteVersion ends the line with LF
  return WriteVersion(first, {CostWeightVersionsLine(layout.program_dir + "drg.inx"),
                              "grouper versions: " + KnownGrouperVersions()});
}

bool IsHelpRequest(const std::vector<std::string>& args) {
  if (args.size() != 1) return false;
  const std::string& a = args[0];
  return a == "--help" || a == "-h" || a == "-?" || a == "/?";
}

// The DRG2007 and DRG2009 pipelines: one case line of `diagnoses` and `procedures` fields, grouped
// once per rotation of its diagnoses, its texts in German whatever -language says.
void GroupRotatedCase(TKorvalener& run, int diagnoses, int procedures) {
  run.Case.Language = 'D';
  const int records = WriteRotatedGrouperInput(run, diagnoses, procedures);
  RunGrouper(run);
  CalculateSpg(run, records);
}

}  // namespace

int WriteVersionFile(const std::vector<std::string>& args) {
  const std::string* target = nullptr;
  std::string value_store;
  for (const std::string& arg : args) {
    std::size_t eq = arg.find('=');
    if (eq != std::string::npos && arg.compare(0, eq, "-outfile") == 0) {
      value_store = arg.substr(eq + 1);
      target = &value_store;
    }
  }
  TextWriter out;
  try {
    if (target != nullptr) {
      // The version file is the one the caller named: a link there is written through.
      if (!out.Create(*target, LinkRule::kFollow)) {
        int error = errno;
        WriteStderrLine("cannot create the version file \"" + *target + "\" (" +
                        std::strerror(error) + ")");
        return 1;
      }
    } else {
      out.Attach(stdout, "standard output");
    }
    out.Write(VersionLine());
    out.Close();
  } catch (const FileError& e) {
    WriteStderrLine(e.what());
    return 1;
  }
  return 0;
}

void RunPipeline(TKorvalener& run) {
  switch (run.Settings.InFormat) {
    case InputFormat::kMs:
      DetectMedstatLayout(run);
      ConvertMedstat(run);
      WriteGrouperInput(run);
      RunGrouper(run);
      CalculateSpg(run);
      break;
    case InputFormat::kDrg:
      if (!run.Settings.NoGrouperRun) {
        WriteGrouperInput(run);
        RunGrouper(run);
      }
      CalculateSpg(run);
      break;
    case InputFormat::kDrg2007:
      GroupRotatedCase(run, 30, 30);
      break;
    case InputFormat::kDrg2009:
      GroupRotatedCase(run, 51, 100);
      break;
    case InputFormat::kMedstatFac:
      run.Case.Language = 'D';
      CompleteGivenDrg(run, ReadSingleCaseLine(run));
      break;
    case InputFormat::kSpiges:
      // The MEDSTAT pipeline with another first stage: the XML file becomes the SPG input text.
      ConvertSpiges(run);
      WriteGrouperInput(run);
      RunGrouper(run);
      CalculateSpg(run);
      break;
  }
}

int KorvalMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!args.empty() && args[0] == "-v") {
    return WriteVersionFile(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  const ProgramLayout layout = ThisProgramLayout();
  if (args.size() == 1 && args[0] == "--version") return WriteVersionAnswer(layout);
  if (IsHelpRequest(args)) {
    return WriteHelp(std::string(kUsage) + "\n" + RelativeNamesRule(layout) + "\n");
  }

  // A stop from outside (Ctrl-C, a service stop) leaves no result cut short: see PutResultsInPlace.
  CatchStopSignals("korval", "no result written");
  std::unique_ptr<TKorvalener> run;
  int code = 0;
  try {
    // A portable folder takes relative names from the program folder; an installed copy from
    // the folder it was started in.
    const std::string& dir = layout.program_dir;
    if (!layout.installed) SetCurrentDir(dir);
    run = std::make_unique<TKorvalener>(dir, layout.settings_dir);
    ReadOptions(*run, args);
    std::string banner(kProgramName);
    banner.append(" ").append(kProgramVersion).append(" ").append(kProgramDate);
    Say(*run, banner);
    const RunSettings& settings = run->Settings;
    ReportIndexFile(*run, settings.DrgIndex, "drg.inx", settings.DrgIndexError);
    ReportIndexFile(*run, settings.DomIndex, "dom.inx", settings.DomIndexError);
    RunPipeline(*run);
    NoteVersionsUsed(*run);
    const std::string findings = PutResultsInPlace(*run);
    if (settings.ReportRequested) WriteReport(*run);
    Say(*run, kProgramName, " terminated.");
    if (!findings.empty()) WriteStderrLine(findings);
    WriteStderrLine(SummaryLine(*run));
  } catch (const OrderlyStop& stop) {
    // The stopping code wrote its console messages; its reason always goes to standard error.
    KeepResultOfFailedRun(run.get());
    WriteStderrLine(stop.reason());
    code = stop.code();
  } catch (const std::bad_alloc&) {
    KeepResultOfFailedRun(run.get());
    if (run != nullptr) Say(*run, "Unknown error");
    WriteStderrLine("not enough memory to go on");
    code = 1;
  } catch (const std::exception& e) {
    KeepResultOfFailedRun(run.get());
    if (run != nullptr) Say(*run, "Unknown error");
    // The console line stays the engine's own; the reason (which file, which value) always goes
    // to standard error so that a silent run that failed can be diagnosed.
    WriteStderrLine(e.what());
    code = 1;
  } catch (...) {
    KeepResultOfFailedRun(run.get());
    if (run != nullptr) Say(*run, "Unknown error");
    WriteStderrLine("the run ended on an unexpected failure");
    code = 1;
  }
  std::fflush(stdout);
  return code;
}

}  // namespace korval
