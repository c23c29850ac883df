/*
 * Guards a run against overwriting its own files. It first registers each file under the role it
 * plays for the chosen format and options, then asks once for a collision, and last refuses a
 * named pipe that would have to be read twice. Both refusals end in OrderlyStop, so the check must
 * come before the first deletion or write.
 */
#include "engine/run_files.h"

#include <string>

#include "common/errors.h"
#include "common/file_roles.h"
#include "common/platform.h"
#include "engine/grouper_run.h"

namespace korval {

void CheckRunFiles(const TKorvalener& run) {
  const RunSettings& s = run.Settings;
  const InputFormat format = s.InFormat;
  const bool case_text = ReadsCaseText(format);
  const bool runs_grouper = RunsGrouper(s);

  FileRoles files;
  files.Written("the result file", s.OutFileName);
  if (s.ReportRequested) files.Written("the report", s.ReportFileName);
  if (!run.Findings.path().empty()) files.Written("the findings file", run.Findings.path());
  // For "DRG" the case text is the input itself, so it is registered below as read, not here as
  // written.
  if (ConvertsToCaseText(format)) files.Written("the SPG input text", s.CaseTextFileName);
  if (runs_grouper) {
    files.Written("the grouper input file", s.GrouperInputFileName);
    files.Written("the grouper output file", s.GrouperOutputFileName);
  }

  if (!s.InDataGiven) files.Read("the input file", s.InFile);
  // Only "DRG" with "-no3m" gets here. The same file name changes role: written when the grouper
  // runs, read when it does not.
  if (case_text && !runs_grouper) {
    files.Read("the grouper output file read with -no3m", s.GrouperOutputFileName);
  }
  files.Read("the index file drg.inx", s.AppDir + "drg.inx");
  files.Read("the index file dom.inx", s.AppDir + "dom.inx");
  files.Read("the version table auto.txt", SettingsPath(s, "auto.txt"));
  files.Read("korval.ini", SettingsPath(s, "korval.ini"));
  // Registered even when this run does not start the grouper, so that a result name cannot hit its
  // program or dictionaries.
  const GrouperPlace grouper = LocateGrouper(s);
  files.Read("the grouper program", grouper.Program());
  files.Read("the grouper's input dictionary", grouper.InputDictionary());
  files.Read("the grouper's output dictionary", grouper.OutputDictionary());
  const std::string engine = ProgramPath();
  // Without a known program path there is nothing to compare, so the role is left out.
  if (!engine.empty()) files.Read("the engine program", engine);

  const std::string collision = files.FirstCollision();
  if (!collision.empty()) throw OrderlyStop(1, collision + "; nothing was deleted or written");

  // An SPG input text is read twice when the grouper runs: for the grouper input, then with the
  // grouper's output. A pipe gives its lines once, and opening it again would wait for good.
  if (format == InputFormat::kDrg && runs_grouper && !s.InDataGiven && IsNamedPipe(s.InFile)) {
    throw OrderlyStop(1,
                      "the input file \"" + s.InFile +
                          "\" is a pipe, which this run would read twice (for the grouper "
                          "input, then for the results): give it as a file, or give -no3m= "
                          "with the grouper output of its cases; nothing was deleted or written");
  }
}

}  // namespace korval
