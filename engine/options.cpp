#include "engine/options.h"

#include <cstdio>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/text_file.h"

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

void ApplyOption(TKorvalener& run, std::string_view name, std::string_view value) {
  if (name == "-infile") {
    run.InFile = value;
    run.InFileOption = value;
  } else if (name == "-indata") {
    run.InDataGiven = true;
    run.InData = value;
  } else if (name == "-outfile") {
    run.OutFileName = value;
  } else if (name == "-informat") {
    run.InFormat = value;
  } else if (name == "-outformat") {
    run.OutFormat = value;
  } else if (name == "-cw") {
    run.CostWeightVersion = value;
  } else if (name == "-grouper") {
    run.GrouperVersion = value;
  } else if (name == "-language") {
    if (value.empty()) throw ConvertError(value, "-language");
    char c = value[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    run.Language = c;
  } else if (name == "-hide") {
    run.Verbose = value != "1";
  } else if (name == "-timeout") {
    StrToInt(value, "-timeout");
  } else if (name == "-no3m") {
    run.NoGrouperRun = true;
  }
}

// A line of auto.txt is a data row when it sorts after "0" byte by byte.
bool IsDataRow(std::string_view line) {
  return std::string_view("0").compare(line) < 0 &&
         !(line.size() == 1 && line[0] == '0');
}

void Abort(const TKorvalener& run, std::string_view message) {
  Say(run, message);
  Say(run, "Programm aborted.");
  throw OrderlyStop(1);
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
  run.InDataGiven = false;
  run.GrouperMinorAbove8 = run.GrouperMinorAbove10 = false;
  run.NoGrouperRun = false;

  for (const std::string& arg : args) {
    if (arg == "-auto") run.AutoMode = true;
    std::string_view name, value;
    SplitArgument(arg, name, value);
    ApplyOption(run, name, value);
  }

  if (run.CostWeightVersion.compare(0, 2, "CH") == 0) run.CostWeightVersion.erase(0, 2);
  if (run.CostWeightVersion.empty()) run.CostWeightVersion = "3_1";

  if (run.InDataGiven) run.InFile = ChangeFileExt(run.OutFileName, ".in");

  if (run.InFile.empty() && !run.InDataGiven) Abort(run, "No Inputfile spezificated!");
  if (!run.AutoMode && run.GrouperVersion.empty()) Abort(run, "No Grouper spezificated!");
  if (run.InFormat.empty()) Abort(run, "No Inputformat spezificated!");

  if (run.OutFileName.empty()) run.OutFileName = ChangeFileExt(run.InFile, "_drg.txt");
  DeleteFileQuietly(run.OutFileName);

  run.GrouperInputFileName = ChangeFileExt(run.InFile, ".gri");
  run.GrouperOutputFileName = ChangeFileExt(run.InFile, ".gro");
  run.CaseTextFileName = run.InFormat == "DRG" ? run.InFile : ChangeFileExt(run.InFile, ".txt");

  if (!run.AutoMode) {
    SetGrouperFlags(run);
    return;
  }
  ReadVersionTable(run, run.AppDir + "auto.txt");
}

void ReadVersionTable(TKorvalener& run, const std::string& path) {
  LineReader in;
  if (!in.Open(path)) throw FileError(path, "Can not open version table");
  run.VersionCount = 0;
  if (in.AtEnd()) return;
  in.ReadLine();  // heading
  while (!in.AtEnd()) {
    std::string_view line = in.ReadLine();
    if (!IsDataRow(line)) continue;
    if (run.VersionCount >= kVersionTableRows) {
      Say(run, path + ": more than 101 version rows; remove rows and start again.");
      // Always on standard error too, so that a silent run does not fail without a reason.
      std::fprintf(stderr, "%s: more than %d version rows; remove rows and start again.\n",
                   path.c_str(), kVersionTableRows);
      throw OrderlyStop(1);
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
  std::int32_t minor = 8;
  std::string_view v = run.GrouperVersion;
  std::string_view digits = v.size() > 2 ? v.substr(2, 2) : std::string_view();
  if (!TryStrToInt(digits, minor)) minor = 8;
  run.GrouperMinorAbove8 = minor > 8;
  run.GrouperMinorAbove10 = minor > 10;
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
}

}  // namespace korval
