#include "engine/run_files.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/platform.h"
#include "engine/grouper_run.h"

namespace korval {

namespace {

struct RunFile {
  std::string_view role;
  std::string name;
  FileLocation where;
};

void Add(std::vector<RunFile>& files, std::string_view role, const std::string& name,
         bool written) {
  files.push_back(RunFile{role, name, LocateFile(name, written)});
}

[[noreturn]] void Collision(const RunFile& a, const RunFile& b) {
  std::string reason(a.role);
  reason.append(" and ").append(b.role).append(" are the same file: ").append(a.where.path);
  reason.append(" (");
  if (a.name != a.where.path) reason.append("\"").append(a.name).append("\", ");
  reason.append("\"").append(b.name).append("\"); nothing was deleted or written");
  throw OrderlyStop(1, reason);
}

}  // namespace

void CheckRunFiles(const TKorvalener& run) {
  const std::string& format = run.InFormat;
  const bool case_text = format == "MS" || format == "DRG";
  const bool runs_grouper = format == "MS" || format == "DRG2007" || format == "DRG2009" ||
                            (format == "DRG" && !run.NoGrouperRun);

  std::vector<RunFile> written;
  Add(written, "the result file", run.OutFileName, true);
  if (run.ReportRequested) Add(written, "the report", run.ReportFileName, true);
  if (!run.Findings.path().empty()) Add(written, "the findings file", run.Findings.path(), true);
  if (format == "MS") Add(written, "the SPG input text", run.CaseTextFileName, true);
  if (runs_grouper) {
    Add(written, "the grouper input file", run.GrouperInputFileName, true);
    Add(written, "the grouper output file", run.GrouperOutputFileName, true);
  }

  std::vector<RunFile> read;
  if (!run.InDataGiven) Add(read, "the input file", run.InFile, false);
  if (case_text && !runs_grouper) {
    Add(read, "the grouper output file read with -no3m", run.GrouperOutputFileName, false);
  }
  Add(read, "the index file drg.inx", run.AppDir + "drg.inx", false);
  Add(read, "the index file dom.inx", run.AppDir + "dom.inx", false);
  Add(read, "the version table auto.txt", run.AppDir + "auto.txt", false);
  Add(read, "korval.ini", run.AppDir + "korval.ini", false);
  const GrouperPlace grouper = LocateGrouper(run.AppDir);
  Add(read, "the grouper program", grouper.Program(), false);
  Add(read, "the grouper's input dictionary", grouper.InputDictionary(), false);
  Add(read, "the grouper's output dictionary", grouper.OutputDictionary(), false);
  const std::string engine = ProgramPath();
  if (!engine.empty()) Add(read, "the engine program", engine, false);

  for (std::size_t i = 0; i < written.size(); ++i) {
    for (std::size_t j = i + 1; j < written.size(); ++j) {
      if (SameFile(written[i].where, written[j].where)) Collision(written[i], written[j]);
    }
    for (const RunFile& r : read) {
      if (SameFile(written[i].where, r.where)) Collision(written[i], r);
    }
  }
}

}  // namespace korval
