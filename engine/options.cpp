#include "engine/options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "csv/findings_format.h"
#include "engine/case_checks.h"
#include "engine/input_signature.h"
#include "engine/option_spelling.h"
#include "engine/run_files.h"

namespace korval {

namespace {

// Splits an argument at its first "=": name before it, value after it. An argument without
// "=" has an empty name.
void SplitArgument(std::string_view arg, std::string_view& name, std::string_view& value) {
  std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos) {
    name = {};
    value = arg;
  } else {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
  }
}

// More threads than this give nothing on any machine a hospital runs the engine on.
constexpr std::int32_t kMostThreads = 64;

// The command line as it is read: the settings it fills, and the input format as given until
// every argument is read (the checks tell a missing one from an unknown one).
struct ReadArguments {
  RunSettings& s;
  std::string in_format;
};

// One option written "-name=value" and what its value sets.
struct Option {
  std::string_view name;
  void (*apply)(ReadArguments& a, std::string_view value);
};

constexpr Option kOptions[] = {
    {"-infile",
     [](ReadArguments& a, std::string_view v) {
       a.s.InFile = v;
       a.s.InFileOption = v;
     }},
    {"-indata",
     [](ReadArguments& a, std::string_view v) {
       a.s.InDataGiven = true;
       a.s.InData = v;
     }},
    {"-outfile", [](ReadArguments& a, std::string_view v) { a.s.OutFileName = v; }},
    {"-informat", [](ReadArguments& a, std::string_view v) { a.in_format = v; }},
    {"-outformat", [](ReadArguments& a, std::string_view v) { a.s.OutFormat = v; }},
    {"-cw",
     [](ReadArguments& a, std::string_view v) {
       a.s.Versions.CostWeightVersion = v;
       a.s.CostWeightOption = v;
     }},
    {"-grouper", [](ReadArguments& a,
                    std::string_view v) { a.s.Versions.GrouperVersion = GrouperVersionValue(v); }},
    {"-language",
     [](ReadArguments& a, std::string_view v) {
       if (v.empty()) throw ConvertError(v, "-language");
       char c = v[0];
       if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
       a.s.Language = c;
       a.s.ReportLanguage = c;
     }},
    {"-hide", [](ReadArguments& a, std::string_view v) { a.s.Verbose = v != "1"; }},
    {"-timeout", [](ReadArguments&, std::string_view v) { StrToInt(v, "-timeout"); }},
    {"-no3m", [](ReadArguments& a, std::string_view) { a.s.NoGrouperRun = true; }},
    {"-threads",
     [](ReadArguments& a, std::string_view v) {
       constexpr std::string_view kWhat = "-threads, a whole number from 1";
       const std::int32_t n = StrToInt(v, kWhat);
       if (n < 1) throw ConvertError(v, kWhat);
       a.s.Threads = std::min(n, kMostThreads);
     }},
    {"-report",
     [](ReadArguments& a, std::string_view v) {
       a.s.ReportRequested = true;
       a.s.ReportFileName = v;
     }},
};

// Applies the option named `name`; false when it matches none.
bool ApplyOption(ReadArguments& a, std::string_view name, std::string_view value) {
  for (const Option& option : kOptions) {
    if (name == option.name) {
      option.apply(a, value);
      return true;
    }
  }
  return false;
}

// The names of the options, for telling a misspelt option from a stray argument; and the one
// option written without a value.
constexpr auto kOptionNames = [] {
  std::array<std::string_view, std::size(kOptions)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kOptions[i].name;
  return names;
}();
constexpr std::string_view kAutoFlag = "-auto";

// A line of auto.txt is a data row when it sorts after "0" byte by byte.
bool IsDataRow(std::string_view line) {
  return std::string_view("0").compare(line) < 0 && !(line.size() == 1 && line[0] == '0');
}

[[noreturn]] void Abort(const TKorvalener& run, std::string_view message, std::string reason) {
  Say(run, message);
  Say(run, "Programm aborted.");
  throw OrderlyStop(1, std::move(reason));
}

// The values of the options before the command line is read.
void StartValues(RunSettings& s) {
  s.Versions = VersionSet();
  s.Language = 'D';
  s.AutoMode = false;
  s.Verbose = false;
  s.OutFormat.clear();
  s.InData.clear();
  s.InFile.clear();
  s.InFileOption.clear();
  s.OutFileName.clear();
  s.CostWeightOption.reset();
  s.CostWeightDefaulted = false;
  s.InDataGiven = false;
  s.NoGrouperRun = false;
  s.Threads = 0;
  s.ReportRequested = false;
  s.ReportFileName.clear();
}

// Reads the arguments in their order into the settings; returns the input format as given.
std::string ReadEveryArgument(RunSettings& s, const std::vector<std::string>& args) {
  ReadArguments read{s, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name, value;
    SplitArgument(arg, name, value);
    if (arg == "-auto") {
      s.AutoMode = true;
    } else if (!ApplyOption(read, name, value)) {
      // A known option spelt wrong would leave the run without it: stop before anything is
      // deleted or written.
      const std::string meant = CorrectedOption(arg, kOptionNames, kAutoFlag);
      if (!meant.empty()) {
        throw OrderlyStop(1, "argument \"" + arg + "\" is no option: did you mean " + meant +
                                 "? Nothing was deleted or written.");
      }
      // "-cw 6.0": the name and its value written apart, as other programs take them.
      const std::string joined = JoinedOption(args, i, kOptionNames, kAutoFlag);
      if (!joined.empty()) {
        throw OrderlyStop(1, "argument \"" + arg + "\" has no value: did you mean " + joined +
                                 "? Nothing was deleted or written.");
      }
      Warn("argument \"" + arg + "\" matches no option and is ignored (options are written " +
           "-name=value; korval --help lists them)");
    }
  }
  return std::move(read.in_format);
}

// The required options, checked in their order: the input file, the grouper version (outside
// automatic mode), the input format, which must name a pipeline; returns that format.
InputFormat CheckRequiredOptions(const TKorvalener& run, const std::string& in_format) {
  const RunSettings& s = run.Settings;
  if (s.InFile.empty() && !s.InDataGiven) {
    Abort(run, "No Inputfile spezificated!", "no input file: give -infile=FILE (or -indata=LINE)");
  }
  if (!s.AutoMode && s.Versions.GrouperVersion.empty()) {
    Abort(run, "No Grouper spezificated!",
          "no grouper version: give -grouper=VERSION (1.2 to 1.11) or -auto");
  }
  if (in_format.empty()) {
    Abort(run, "No Inputformat spezificated!",
          "no input format: give -informat=" + std::string(kInputFormatList));
  }
  // A run whose format names no pipeline would do nothing but delete the old result.
  const std::optional<InputFormat> format = InputFormatNamed(in_format);
  if (!format) {
    throw OrderlyStop(1, "unknown input format \"" + in_format + "\": -informat= takes " +
                             std::string(kInputFormatList) + " (written exactly so)");
  }
  return *format;
}

// The names of the run's files, each from the input file name (the report's from the result's).
void DeriveFileNames(RunSettings& s) {
  if (s.OutFileName.empty()) s.OutFileName = ChangeFileExt(s.InFile, "_drg.txt");
  if (s.ReportRequested && s.ReportFileName.empty()) {
    s.ReportFileName = ChangeFileExt(s.OutFileName, "_report.html");
  }
  s.GrouperInputFileName = ChangeFileExt(s.InFile, ".gri");
  s.GrouperOutputFileName = ChangeFileExt(s.InFile, ".gro");
  s.CaseTextFileName = s.InFormat == InputFormat::kDrg ? s.InFile : ChangeFileExt(s.InFile, ".txt");
}

}  // namespace

void ReadOptions(TKorvalener& run, const std::vector<std::string>& args) {
  RunSettings& s = run.Settings;
  StartValues(s);
  const std::string in_format = ReadEveryArgument(s, args);

  std::string& cw = s.Versions.CostWeightVersion;
  if (cw.compare(0, 2, "CH") == 0) cw.erase(0, 2);
  s.CostWeightDefaulted = cw.empty();
  if (s.CostWeightDefaulted) cw = "3_1";

  if (s.InDataGiven) s.InFile = ChangeFileExt(s.OutFileName, ".in");
  s.InFormat = CheckRequiredOptions(run, in_format);
  DeriveFileNames(s);
  // The findings go beside a result file; a result written to a device has no folder of its own.
  run.Findings.SetPath(IsWrittenInPlace(s.OutFileName) ? std::string()
                                                       : FindingsFileNameOf(s.OutFileName));

  CheckRunFiles(run);
  CheckInputFormat(s);
  DeleteFileQuietly(s.OutFileName);
  if (!run.Findings.path().empty()) DeleteFileQuietly(run.Findings.path());

  if (!s.AutoMode) {
    SetGrouperFlags(s.Versions);
  } else {
    ReadVersionTable(run, SettingsPath(s, "auto.txt"));
  }
  SetVersionRules(s.Versions);

  // The run's own case starts with the settings' versions and language.
  run.Case.Versions = s.Versions;
  run.Case.Language = s.Language;
}

void ReadVersionTable(TKorvalener& run, const std::string& path) {
  RunSettings& s = run.Settings;
  LineReader in;
  if (!in.Open(path)) {
    throw FileError(path, "Can not open version table (" + SystemReason(errno) + ")");
  }
  s.VersionCount = 0;
  if (in.AtEnd()) return;
  in.ReadLine();  // heading
  while (!in.AtEnd()) {
    std::string_view line = in.ReadLine();
    if (!IsDataRow(line)) continue;
    if (s.VersionCount >= kVersionTableRows) {
      std::string reason = path + ": more than " + std::to_string(kVersionTableRows) +
                           " version rows; remove rows and start again.";
      Say(run, reason);
      throw OrderlyStop(1, reason);
    }
    TVerList row;
    row.FirstYear = StrToInt(SplitField(line), "first year in auto.txt");
    row.LastYear = StrToInt(SplitField(line), "last year in auto.txt");
    row.CostWeightVersion = SplitField(line);
    row.GrouperVersion = SplitField(line);
    row.ExtraVersion = SplitField(line);
    s.VersionTable[static_cast<std::size_t>(s.VersionCount++)] = std::move(row);
  }
}

void NoteVersionsUsed(TKorvalener& run) {
  const RunSettings& s = run.Settings;
  const VersionSet& v = run.Case.Versions;
  const std::string& cw = v.CostWeightVersion;
  const std::string no_cw = s.CostWeightOption ? "-cw=" + *s.CostWeightOption + " names no version"
                                               : std::string("no -cw given");
  if (!s.AutoMode) {
    if (!s.CostWeightDefaulted) return;
    Warn(no_cw + ": cost-weight version " + cw + " (the oldest catalogue) was used");
    run.Findings.AddRunLevel(
        "CostWeightVersion", cw, kCheckCostWeightVersionNotGiven, Severity::kWarning,
        no_cw + ": every case was completed with the oldest catalogue, " + cw +
            " (used as the default); give -cw=VERSION for the catalogue of the cases' year");
    return;
  }
  if (v.RunModeVersion == "1.1") return;  // a version-table row was applied
  const bool case_text = ReadsCaseText(s.InFormat);
  std::string what = "the case line is empty, so -auto chose no versions";
  if (case_text) {
    what =
        "-auto chooses versions per case only for DRG2007, DRG2009 and MEDSTATFAC input, not for ";
    what.append(NameOf(s.InFormat));
  }
  what.append(": cost-weight version ").append(cw);
  if (s.CostWeightDefaulted) what.append(" (" + no_cw + ": the oldest catalogue)");
  const GrouperVersionValue& grouper = v.GrouperVersion;
  what.append(grouper.empty() ? " and no grouper version"
                              : " and grouper version " + grouper.text());
  // Automatic mode leaves the grouper flags as they start: the codes go without the mappings
  // that -grouper gives them outside it.
  if (grouper.minor() > 8 && !v.GrouperMinorAbove8) what.append(" without its code mappings");
  what.append(case_text ? " were used for every case" : " were used for the case");
  Warn(what);
  run.Findings.AddRunLevel("CostWeightVersion", cw, kCheckAutoChoosesNoVersions, Severity::kWarning,
                           what);
}

void SelectVersionRow(const RunSettings& settings, std::string_view date, VersionSet& versions) {
  std::int32_t year = 0;
  if (!TryStrToInt(date.substr(0, 4), year)) year = 9999;
  const TVerList* chosen = nullptr;
  for (std::int32_t i = 0; i < settings.VersionCount; ++i) {
    if (settings.VersionTable[static_cast<std::size_t>(i)].LastYear >= year) {
      chosen = &settings.VersionTable[static_cast<std::size_t>(i)];
      break;
    }
  }
  if (chosen != nullptr) {
    versions.CostWeightVersion = chosen->CostWeightVersion;
    versions.GrouperVersion = GrouperVersionValue(chosen->GrouperVersion);
    versions.ExtraVersion = chosen->ExtraVersion;
  } else {
    versions.CostWeightVersion.clear();
    versions.GrouperVersion = GrouperVersionValue();
    versions.ExtraVersion.clear();
  }
  versions.RunModeVersion = "1.1";
  SetGrouperFlags(versions);
  SetVersionRules(versions);
}

}  // namespace korval
