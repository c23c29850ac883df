#include "engine/options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "engine/case_checks.h"
#include "engine/input_signature.h"
#include "engine/option_spelling.h"
#include "engine/run_files.h"
#include "report/findings_format.h"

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

// One option written "-name=value" and what its value sets.
struct Option {
  std::string_view name;
  void (*apply)(TKorvalener& run, std::string_view value);
};

constexpr Option kOptions[] = {
    {"-infile",
     [](TKorvalener& run, std::string_view v) {
       run.InFile = v;
       run.InFileOption = v;
     }},
    {"-indata",
     [](TKorvalener& run, std::string_view v) {
       run.InDataGiven = true;
       run.InData = v;
     }},
    {"-outfile", [](TKorvalener& run, std::string_view v) { run.OutFileName = v; }},
    {"-informat", [](TKorvalener& run, std::string_view v) { run.InFormat = v; }},
    {"-outformat", [](TKorvalener& run, std::string_view v) { run.OutFormat = v; }},
    {"-cw",
     [](TKorvalener& run, std::string_view v) {
       run.CostWeightVersion = v;
       run.CostWeightOption = v;
     }},
    {"-grouper", [](TKorvalener& run, std::string_view v) { run.GrouperVersion = v; }},
    {"-language",
     [](TKorvalener& run, std::string_view v) {
       if (v.empty()) throw ConvertError(v, "-language");
       char c = v[0];
       if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
       run.Language = c;
       run.ReportLanguage = c;
     }},
    {"-hide", [](TKorvalener& run, std::string_view v) { run.Verbose = v != "1"; }},
    {"-timeout", [](TKorvalener&, std::string_view v) { StrToInt(v, "-timeout"); }},
    {"-no3m", [](TKorvalener& run, std::string_view) { run.NoGrouperRun = true; }},
    {"-threads",
     [](TKorvalener& run, std::string_view v) {
       constexpr std::string_view kWhat = "-threads, a whole number from 1";
       const std::int32_t n = StrToInt(v, kWhat);
       if (n < 1) throw ConvertError(v, kWhat);
       run.Threads = std::min(n, kMostThreads);
     }},
    {"-report",
     [](TKorvalener& run, std::string_view v) {
       run.ReportRequested = true;
       run.ReportFileName = v;
     }},
};

// Applies the option named `name`; false when it matches none.
bool ApplyOption(TKorvalener& run, std::string_view name, std::string_view value) {
  for (const Option& option : kOptions) {
    if (name == option.name) {
      option.apply(run, value);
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

constexpr std::string_view kInputFormats[] = {"MS",      "DRG",        "DRG2007",
                                              "DRG2009", "MEDSTATFAC", "SPIGES"};
constexpr std::string_view kFormatList = "MS, DRG, DRG2007, DRG2009, MEDSTATFAC or SPIGES";

bool IsInputFormat(std::string_view format) {
  for (std::string_view known : kInputFormats)
    if (format == known) return true;
  return false;
}

// A line of auto.txt is a data row when it sorts after "0" byte by byte.
bool IsDataRow(std::string_view line) {
  return std::string_view("0").compare(line) < 0 && !(line.size() == 1 && line[0] == '0');
}

// The minor number of a grouper version: its two characters from the third on ("1.11" gives
// 11); 8 when they do not convert.
std::int32_t GrouperMinor(std::string_view version) {
  std::int32_t minor = 8;
  const std::string_view digits = version.size() > 2 ? version.substr(2, 2) : std::string_view();
  if (!TryStrToInt(digits, minor)) minor = 8;
  return minor;
}

[[noreturn]] void Abort(const TKorvalener& run, std::string_view message, std::string reason) {
  Say(run, message);
  Say(run, "Programm aborted.");
  throw OrderlyStop(1, std::move(reason));
}

}  // namespace

void ReadOptions(TKorvalener& run, const std::vector<std::string>& args) {
  run.RunModeVersion = "1.0";
  run.Language = 'D';
  run.AutoMode = false;
  run.Verbose = false;
  run.InFormat.clear();
  run.OutFormat.clear();
  run.InData.clear();
  run.InFile.clear();
  run.InFileOption.clear();
  run.OutFileName.clear();
  run.GrouperVersion.clear();
  run.ExtraVersion.clear();
  run.CostWeightVersion.clear();
  run.CostWeightOption.reset();
  run.CostWeightDefaulted = false;
  run.InDataGiven = false;
  run.GrouperMinorAbove8 = run.GrouperMinorAbove10 = false;
  run.NoGrouperRun = false;
  run.Threads = 0;
  run.ReportRequested = false;
  run.ReportFileName.clear();

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name, value;
    SplitArgument(arg, name, value);
    if (arg == "-auto") {
      run.AutoMode = true;
    } else if (!ApplyOption(run, name, value)) {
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

  if (run.CostWeightVersion.compare(0, 2, "CH") == 0) run.CostWeightVersion.erase(0, 2);
  run.CostWeightDefaulted = run.CostWeightVersion.empty();
  if (run.CostWeightDefaulted) run.CostWeightVersion = "3_1";

  if (run.InDataGiven) run.InFile = ChangeFileExt(run.OutFileName, ".in");

  if (run.InFile.empty() && !run.InDataGiven) {
    Abort(run, "No Inputfile spezificated!", "no input file: give -infile=FILE (or -indata=LINE)");
  }
  if (!run.AutoMode && run.GrouperVersion.empty()) {
    Abort(run, "No Grouper spezificated!",
          "no grouper version: give -grouper=VERSION (1.2 to 1.11) or -auto");
  }
  if (run.InFormat.empty()) {
    Abort(run, "No Inputformat spezificated!",
          "no input format: give -informat=" + std::string(kFormatList));
  }
  // A run whose format names no pipeline would do nothing but delete the old result.
  if (!IsInputFormat(run.InFormat)) {
    throw OrderlyStop(1, "unknown input format \"" + run.InFormat + "\": -informat= takes " +
                             std::string(kFormatList) + " (written exactly so)");
  }

  if (run.OutFileName.empty()) run.OutFileName = ChangeFileExt(run.InFile, "_drg.txt");
  if (run.ReportRequested && run.ReportFileName.empty()) {
    run.ReportFileName = ChangeFileExt(run.OutFileName, "_report.html");
  }
  run.GrouperInputFileName = ChangeFileExt(run.InFile, ".gri");
  run.GrouperOutputFileName = ChangeFileExt(run.InFile, ".gro");
  run.CaseTextFileName = run.InFormat == "DRG" ? run.InFile : ChangeFileExt(run.InFile, ".txt");
  // The findings go beside a result file; a result written to a device has no folder of its own.
  run.Findings.SetPath(IsWrittenInPlace(run.OutFileName) ? std::string()
                                                         : FindingsFileNameOf(run.OutFileName));

  CheckRunFiles(run);
  CheckInputFormat(run);
  DeleteFileQuietly(run.OutFileName);
  if (!run.Findings.path().empty()) DeleteFileQuietly(run.Findings.path());

  if (!run.AutoMode) {
    SetGrouperFlags(run);
  } else {
    ReadVersionTable(run, SettingsPath(run, "auto.txt"));
  }
  SetVersionRules(run);
}

void SetVersionRules(TKorvalener& run) {
  run.Rules = ChooseRules(run.CostWeightVersion, run.GrouperVersion);
}

void ReadVersionTable(TKorvalener& run, const std::string& path) {
  LineReader in;
  if (!in.Open(path)) {
    throw FileError(path, "Can not open version table (" + SystemReason(errno) + ")");
  }
  run.VersionCount = 0;
  if (in.AtEnd()) return;
  in.ReadLine();  // heading
  while (!in.AtEnd()) {
    std::string_view line = in.ReadLine();
    if (!IsDataRow(line)) continue;
    if (run.VersionCount >= kVersionTableRows) {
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
    run.VersionTable[static_cast<std::size_t>(run.VersionCount++)] = std::move(row);
  }
}

void SetGrouperFlags(TKorvalener& run) {
  const std::int32_t minor = GrouperMinor(run.GrouperVersion);
  run.GrouperMinorAbove8 = minor > 8;
  run.GrouperMinorAbove10 = minor > 10;
}

void NoteVersionsUsed(TKorvalener& run) {
  const std::string& cw = run.CostWeightVersion;
  const std::string no_cw = run.CostWeightOption
                                ? "-cw=" + *run.CostWeightOption + " names no version"
                                : std::string("no -cw given");
  if (!run.AutoMode) {
    if (!run.CostWeightDefaulted) return;
    Warn(no_cw + ": cost-weight version " + cw + " (the oldest catalogue) was used");
    run.Findings.AddRunLevel(
        "CostWeightVersion", cw, kCheckCostWeightVersionNotGiven, Severity::kWarning,
        no_cw + ": every case was completed with the oldest catalogue, " + cw +
            " (used as the default); give -cw=VERSION for the catalogue of the cases' year");
    return;
  }
  if (run.RunModeVersion == "1.1") return;  // a version-table row was applied
  const bool case_text = ReadsCaseText(run.InFormat);
  std::string what = "the case line is empty, so -auto chose no versions";
  if (case_text) {
    what =
        "-auto chooses versions per case only for DRG2007, DRG2009 and MEDSTATFAC input, not for ";
    what.append(run.InFormat);
  }
  what.append(": cost-weight version ").append(cw);
  if (run.CostWeightDefaulted) what.append(" (" + no_cw + ": the oldest catalogue)");
  what.append(run.GrouperVersion.empty() ? " and no grouper version"
                                         : " and grouper version " + run.GrouperVersion);
  // Automatic mode leaves the grouper flags as they start: the codes go without the mappings
  // that -grouper gives them outside it.
  if (GrouperMinor(run.GrouperVersion) > 8 && !run.GrouperMinorAbove8) {
    what.append(" without its code mappings");
  }
  what.append(case_text ? " were used for every case" : " were used for the case");
  Warn(what);
  run.Findings.AddRunLevel("CostWeightVersion", cw, kCheckAutoChoosesNoVersions, Severity::kWarning,
                           what);
}

void SelectVersionRow(TKorvalener& run, std::string_view date) {
  std::int32_t year = 0;
  if (!TryStrToInt(date.substr(0, 4), year)) year = 9999;
  const TVerList* chosen = nullptr;
  for (std::int32_t i = 0; i < run.VersionCount; ++i) {
    if (run.VersionTable[static_cast<std::size_t>(i)].LastYear >= year) {
      chosen = &run.VersionTable[static_cast<std::size_t>(i)];
      break;
    }
  }
  if (chosen != nullptr) {
    run.CostWeightVersion = chosen->CostWeightVersion;
    run.GrouperVersion = chosen->GrouperVersion;
    run.ExtraVersion = chosen->ExtraVersion;
  } else {
    run.CostWeightVersion.clear();
    run.GrouperVersion.clear();
    run.ExtraVersion.clear();
  }
  run.RunModeVersion = "1.1";
  SetGrouperFlags(run);
  SetVersionRules(run);
}

}  // namespace korval
