#include "engine/korval_run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "engine/grouper_input.h"
#include "engine/grouper_run.h"
#include "engine/medstat_reader.h"
#include "engine/options.h"
#include "engine/result_loop.h"
#include "engine/single_case.h"

namespace korval {

namespace {

std::string VersionLine() {
  std::string line(kProgramName);
  line.append("-").append(kProgramVersion).append("-").append(kProgramDate).append(kLineEnd);
  return line;
}

// With console messages on, names an index file that could not be opened, once per file: its
// lookups all read as empty, which would otherwise pass unnoticed.
void ReportIndexFiles(const TKorvalener& run) {
  if (!ReadMPIndex_IsOpen(run.DrgIndex)) Say(run, "Can not open index file: ", run.AppDir + "drg.inx");
  if (!ReadMPIndex_IsOpen(run.DomIndex)) Say(run, "Can not open index file: ", run.AppDir + "dom.inx");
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
      if (!out.Create(*target)) return 1;
    } else {
      out.Attach(stdout, "standard output");
    }
    out.Write(VersionLine());
    out.Close();
  } catch (const FileError&) {
    return 1;
  }
  return 0;
}

void RunPipeline(TKorvalener& run) {
  const std::string& f = run.InFormat;
  if (f == "MS") {
    DetectMedstatLayout(run);
    ConvertMedstat(run);
    WriteGrouperInput(run);
    RunGrouper(run);
    CalculateSpg(run);
  } else if (f == "DRG") {
    if (!run.NoGrouperRun) {
      WriteGrouperInput(run);
      RunGrouper(run);
    }
    CalculateSpg(run);
  } else if (f == "DRG2007") {
    run.Language = 'D';
    WriteRotatedGrouperInput(run, 30, 30);
    RunGrouper(run);
    CalculateSpg(run);
  } else if (f == "DRG2009") {
    run.Language = 'D';
    WriteRotatedGrouperInput(run, 51, 100);
    RunGrouper(run);
    CalculateSpg(run);
  } else if (f == "MEDSTATFAC") {
    run.Language = 'D';
    CompleteGivenDrg(run);
  }
}

int KorvalMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!args.empty() && args[0] == "-v") {
    return WriteVersionFile(std::vector<std::string>(args.begin() + 1, args.end()));
  }

  std::unique_ptr<TKorvalener> run;
  int code = 0;
  try {
    std::string dir = ProgramDir();
    SetCurrentDir(dir);
    run = std::make_unique<TKorvalener>(dir);
    ReadOptions(*run, args);
    std::string banner(kProgramName);
    banner.append(" ").append(kProgramVersion).append(" ").append(kProgramDate);
    Say(*run, banner);
    ReportIndexFiles(*run);
    RunPipeline(*run);
    Say(*run, kProgramName, " terminated.");
  } catch (const OrderlyStop& stop) {
    code = stop.code();
  } catch (const std::exception& e) {
    if (run != nullptr) Say(*run, "Unknown error");
    // The console line stays the engine's own; the reason (which file, which value) always goes
    // to standard error so that a silent run that failed can be diagnosed.
    std::fprintf(stderr, "korval: %s\n", e.what());
    code = 1;
  } catch (...) {
    if (run != nullptr) Say(*run, "Unknown error");
    code = 1;
  }
  std::fflush(stdout);
  return code;
}

}  // namespace korval
