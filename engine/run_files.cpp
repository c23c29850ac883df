#include "engine/run_files.h"

#include <string>

#include "common/errors.h"
#include "common/file_roles.h"
#include "common/platform.h"
#include "engine/grouper_run.h"

namespace korval {

void CheckRunFiles(const TKorvalener& run) {
  const std::string& format = run.InFormat;
  const bool case_text = ReadsCaseText(format);
  const bool runs_grouper = ConvertsToCaseText(format) || format == "DRG2007" ||
                            format == "DRG2009" || (format == "DRG" && !run.NoGrouperRun);

  FileRoles files;
  files.Written("the result file", run.OutFileName);
  if (run.ReportRequested) files.Written("the report", run.ReportFileName);
  if (!run.Findings.path().empty()) files.Written("the findings file", run.Findings.path());
  if (ConvertsToCaseText(format)) files.Written("the SPG input text", run.CaseTextFileName);
  if (runs_grouper) {
    files.Written("the grouper input file", run.GrouperInputFileName);
    files.Written("the grouper output file", run.GrouperOutputFileName);
  }

  if (!run.InDataGiven) files.Read("the input file", run.InFile);
  if (case_text && !runs_grouper) {
    files.Read("the grouper output file read with -no3m", run.GrouperOutputFileName);
  }
  files.Read("the index file drg.inx", run.AppDir + "drg.inx");
  files.Read("the index file dom.inx", run.AppDir + "dom.inx");
  files.Read("the version table auto.txt", SettingsPath(run, "auto.txt"));
  files.Read("korval.ini", SettingsPath(run, "korval.ini"));
  const GrouperPlace grouper = LocateGrouper(run);
  files.Read("the grouper program", grouper.Program());
  files.Read("the grouper's input dictionary", grouper.InputDictionary());
  files.Read("the grouper's output dictionary", grouper.OutputDictionary());
  const std::string engine = ProgramPath();
  if (!engine.empty()) files.Read("the engine program", engine);

  const std::string collision = files.FirstCollision();
  if (!collision.empty()) throw OrderlyStop(1, collision + "; nothing was deleted or written");

  // An SPG input text is read twice when the grouper runs: for the grouper input, then with the
  // grouper's output. A pipe gives its lines once, and opening it again would wait for good.
  if (format == "DRG" && runs_grouper && !run.InDataGiven && IsNamedPipe(run.InFile)) {
    throw OrderlyStop(1,
                      "the input file \"" + run.InFile +
                          "\" is a pipe, which this run would read twice (for the grouper "
                          "input, then for the results): give it as a file, or give -no3m= "
                          "with the grouper output of its cases; nothing was deleted or written");
  }
}

}  // namespace korval
