#include "engine/result_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/text_file.h"
#include "engine/case_blocks.h"
#include "engine/case_checks.h"
#include "engine/case_line.h"
#include "engine/completion.h"
#include "engine/findings_file.h"
#include "engine/grouper_output.h"
#include "engine/options.h"
#include "engine/result_writers.h"
#include "engine/spg_procedure.h"
#include "report/result_layout.h"

namespace korval {

namespace {

constexpr std::size_t kRecordSize = kGrouperOutputRecordSize;

ShortLineVersions VersionsOf(const VersionSet& v) {
  return {v.CostWeightVersion, v.GrouperVersion.text(), v.ExtraVersion};
}

// Warns once when drg.inx holds no row of the cost-weight version: every case's cost weight then
// stays empty or 0, which would otherwise pass unnoticed. The run goes on; the findings get a row
// about the run that names the versions drg.inx holds.
void WarnOnCostWeightVersion(IndexHandle drg, std::string_view cost_weight_version,
                             FindingsFile& findings) {
  if (!ReadMPIndex_IsOpen(drg)) return;  // already named as an index file that failed
  if (ReadMPIndex_HasKeyPrefix(drg, cost_weight_version, '#')) return;
  std::string list;
  for (const std::string& v : ReadMPIndex_KeyPrefixes(drg, '#')) {
    if (!list.empty()) list.append(", ");
    list.append(v);
  }
  Warn("cost-weight version \"" + std::string(cost_weight_version) +
       "\" has no rows in drg.inx; its cost weights stay empty or 0 (drg.inx holds: " + list + ")");
  findings.AddRunLevel("CostWeightVersion", cost_weight_version, kCheckCostWeightVersion,
                       Severity::kError,
                       "drg.inx has no rows of this version: every cost weight is read as empty "
                       "or 0 (drg.inx holds: " +
                           list + ")");
}

// Ends the loop on a case that cannot be completed: drops its partial line, closes the files
// (keeping the lines of the earlier cases), and stops the run with exit code 1 and a reason that
// names the case and what went wrong. After a failed write the file was cut back to its last
// whole line, so the reason names the first case whose line is missing, not the case at hand.
[[noreturn]] void StopAtCase(const TKorvalener& run, GrouperOutputFile& gro, TextWriter& out,
                             std::string_view what, std::int64_t number, std::string_view case_id,
                             std::string_view reason) {
  out.DiscardRecord();
  gro.Close();
  std::string file = out.path();
  try {
    out.Close();
  } catch (const FileError&) {
    out.Abandon();
  }
  std::string line(what);
  if (out.failed()) {
    const std::int64_t first_missing = out.records_in_file() + 1;
    line.append(" ")
        .append(std::to_string(first_missing))
        .append(" and the ones after it not written: ")
        .append(reason)
        .append("; the result file ")
        .append(file)
        .append(first_missing > 1 ? " ends after " + std::string(what) + " " +
                                        std::to_string(first_missing - 1) + "."
                                  : " holds no whole line.");
  } else {
    line.append(" ")
        .append(std::to_string(number))
        .append(" (case id \"")
        .append(case_id)
        .append("\") not completed: ")
        .append(reason)
        .append("; the result file ")
        .append(file)
        .append(" ends before it.");
  }
  Say(run, line);
  throw OrderlyStop(1, line);
}

// The cases of the whole case text as its size and the lines of its first block tell them: the
// identifier check makes room for them at once (at most a million, the rest grow as they come).
// `size` is the case text's size, -1 when it is no regular file.
void ExpectCases(TKorvalener& run, const CaseBlock& first, std::int64_t size) {
  const std::size_t line_bytes = first.text.size() + 2 * first.count;  // with CR LF
  if (size <= 0 || line_bytes == 0) return;
  const double cases = static_cast<double>(size) * static_cast<double>(first.count) /
                       static_cast<double>(line_bytes);
  run.Checks.ExpectCases(static_cast<std::size_t>(std::min(cases, 1e6)));
}

// One full result line per case line. The grouper wrote one output record per case line, in
// the same order; a case line without a whole record stops the loop rather than grouping the
// case against bytes left from an earlier record. The cases are read and their lines written
// here, in blocks; with more than one thread the blocks are grouped on threads of their own, a
// few blocks ahead of the writing. Returns the number of cases.
std::int64_t CaseTextLoop(TKorvalener& run, GrouperOutputFile& gro, TextWriter& out) {
  const RunSettings& s = run.Settings;
  LineReader text;
  if (!text.Open(s.CaseTextFileName)) {
    throw FileError(s.CaseTextFileName,
                    std::string("Can not open case text (") + std::strerror(errno) + ")");
  }
  // The lines of an SPG input text given as input are checked here, where they are read once;
  // the MEDSTAT reader checked the cases of its text already.
  const bool check = s.InFormat == InputFormat::kDrg;
  // A block grouped in a language that an earlier block then changed is grouped again on the
  // writing thread, with a worker of its own.
  BlockReader blocks(run, text, "cases grouped", true);
  const std::string gro_path = gro.path();
  const std::int64_t text_size = text.size();
  std::int64_t cases = 0;
  // The texts' language as far as the cases written so far tell (an "F" line switches it for
  // every later case); blocks are grouped ahead in the language known when they are read.
  char language = run.Case.Language;
  auto read = [&](CaseBlock& b) {
    ReadCaseBlock(blocks, gro, b);
    if (check && b.first == 1 && !b.last) ExpectCases(run, b, text_size);
    cases += static_cast<std::int64_t>(b.count);
    b.language_in = language;
    return b.last;
  };
  auto group = [&](CaseBlock& b, CaseWorker& worker) {
    GroupCaseBlock(s, b, worker, check, gro_path);
  };
  auto write = [&](CaseBlock& b) {
    if (b.language_in != language) {
      b.language_in = language;
      GroupCaseBlock(s, b, blocks.spare(), check, gro_path);
    }
    const CaseOutputs& done = b.done;
    for (std::size_t i = 0; i < done.size(); ++i) {
      const std::int64_t number = b.first + static_cast<std::int64_t>(i);
      if (check) {
        run.Checks.AddGatheredCase(done.Id(i), done.lines[i], done.Findings(i), done.found[i]);
      }
      out.BeginRecord();
      try {
        out.WriteLines(done.Lines(i), done.LineEnds(i));
        out.CommitRecord();
      } catch (const std::exception& e) {
        StopAtCase(run, gro, out, "Case", number, done.Id(i), e.what());
      }
      if (b.not_groupable[i] != 0) ++run.Counts.not_groupable;
    }
    language = b.language_out;
    // The run's case record names the last case written, as when the cases were read there.
    if (done.size() > 0) run.Case.CaseRecord.CaseId = done.Id(done.size() - 1);
    if (b.stopped < b.count) {
      StopAtCase(run, gro, out, "Case", b.first + static_cast<std::int64_t>(b.stopped), b.stop_id,
                 b.stop_reason);
    }
    if (!b.read_failure.empty()) {
      StopAtCase(run, gro, out, "Case", b.first + static_cast<std::int64_t>(b.count), "",
                 b.read_failure);
    }
  };
  blocks.Run<CaseBlock>(read, group, write);
  run.Case.Language = language;
  text.Close();
  return cases;
}

// Short result lines for the case record filled before the grouper ran: one result for each
// whole grouper output record (the case, then its variants); a trailing part-record is ignored.
// The grouper answers every record it was given: a missing one stops the loop there.
void RecordLoop(TKorvalener& run, GrouperOutputFile& gro, TextWriter& out,
                std::int64_t records_given) {
  const RunSettings& s = run.Settings;
  CaseWork& work = run.Case;
  const ShortLayout layout = ChooseShortLayout(s.OutFormat);
  const std::string_view record_read(run.RecordBuffer.data(), kRecordSize);
  std::int32_t record = 0;
  for (;;) {
    std::size_t got = 0;
    try {
      got = gro.Read(run.RecordBuffer.data());
    } catch (const std::exception& e) {
      StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
                 work.CaseRecord.CaseId.view(), e.what());
    }
    if (got != kRecordSize) break;
    out.BeginRecord();
    try {
      ComputeSpg(s, record_read, work);
      CompleteResult(s, work);
      WriteShortLayout(layout, work.CaseRecord, VersionsOf(work.Versions), record, out);
      out.CommitRecord();
      // The first record is the case; the others are its variants.
      if (record == 0 && IsNotGroupable(work.CaseRecord.FinalDrg)) ++run.Counts.not_groupable;
    } catch (const std::exception& e) {
      StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
                 work.CaseRecord.CaseId.view(), e.what());
    }
    ++record;
  }
  if (record < records_given) {
    StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
               work.CaseRecord.CaseId.view(),
               "the grouper wrote " + std::to_string(record) + " whole records of the " +
                   std::to_string(records_given) + " in " + s.GrouperInputFileName + " to " +
                   gro.path());
  }
}

}  // namespace

void CalculateSpg(TKorvalener& run, std::int64_t records_given) {
  const RunSettings& s = run.Settings;
  Say(run, "Calculating SPG...");
  WarnOnCostWeightVersion(s.DrgIndex, run.Case.Versions.CostWeightVersion, run.Findings);
  GrouperOutputFile gro;
  const bool case_text = ReadsCaseText(s.InFormat);
  gro.Open(s.GrouperOutputFileName, case_text);
  TextWriter& out = run.OutText;
  if (!out.Create(s.OutFileName, LinkRule::kReplace, Staging::kTemporary)) {
    throw FileError(s.OutFileName,
                    std::string("Can not create result file (") + std::strerror(errno) + ")",
                    RelativeNameHint(s, s.OutFileName));
  }
  if (case_text) {
    const std::int64_t cases = CaseTextLoop(run, gro, out);
    run.Counts.cases = cases;
    // Records of another length, or with line ends between them, would mis-group every case.
    const std::int64_t size = gro.size();
    if (size >= 0 && size != cases * static_cast<std::int64_t>(kRecordSize)) {
      Warn("the grouper output " + s.GrouperOutputFileName + " holds " + std::to_string(size) +
           " bytes, but the " + std::to_string(cases) + " cases of " + s.CaseTextFileName +
           " need " + std::to_string(cases * static_cast<std::int64_t>(kRecordSize)) + " (" +
           std::to_string(kRecordSize) + " bytes a case, no line ends): check the grouper");
    }
  } else {
    run.Counts.cases = 1;  // the one case line, grouped once per record
    RecordLoop(run, gro, out, records_given);
  }
  gro.Close();
  try {
    out.Close();
  } catch (const FileError& e) {
    StopAtCase(run, gro, out, case_text ? "Case" : "Grouper output record", 0,
               run.Case.CaseRecord.CaseId.view(), e.what());
  }
  run.Counts.result_lines = out.line_ends();
}

void CompleteGivenDrg(TKorvalener& run, std::string_view case_line) {
  const RunSettings& s = run.Settings;
  CaseWork& work = run.Case;
  TextWriter& out = run.OutText;
  if (!out.Create(s.OutFileName, LinkRule::kReplace, Staging::kTemporary)) {
    throw FileError(s.OutFileName,
                    std::string("Can not create result file (") + std::strerror(errno) + ")",
                    RelativeNameHint(s, s.OutFileName));
  }
  TSPGRec& r = work.CaseRecord;
  std::string_view line = case_line;
  const std::string_view drg = SplitField(line);
  r.FinalDrg = drg;
  r.GrouperDrg = r.FinalDrg.view();
  const std::string_view stay = SplitField(line);
  std::int32_t days = 0;
  work.StayDays = TryStrToInt(stay, days) ? days : 0;
  const std::string_view date = s.AutoMode ? SplitField(line) : std::string_view();
  if (s.AutoMode) SelectVersionRow(s, date, work.Versions);
  run.Counts.cases = 1;
  run.Checks.CheckGivenDrg(drg, stay, s.AutoMode, date, 1);
  WarnOnCostWeightVersion(s.DrgIndex, work.Versions.CostWeightVersion, run.Findings);
  try {
    CompleteResult(s, work);
  } catch (const ConvertError& e) {
    out.Abandon();
    throw OrderlyStop(1, "the case of group \"" + std::string(r.FinalDrg.view()) +
                             "\" not completed: " + e.what() + "; the result file " +
                             s.OutFileName + " stays empty");
  }
  // The line reaches the file whole or not at all.
  out.BeginRecord();
  // The default layout, or "ordi" with its line of the grouper's DRG.
  const ShortLayout layout = ChooseShortLayout(s.OutFormat) == ShortLayout::kOrdi
                                 ? ShortLayout::kOrdi
                                 : ShortLayout::kDefault;
  WriteShortLayout(layout, r, VersionsOf(work.Versions), 0, out);
  out.LineEnd();
  out.CommitRecord();
  out.Close();
  run.Counts.result_lines = out.line_ends();
  if (IsNotGroupable(r.FinalDrg)) run.Counts.not_groupable = 1;
}

void PutResultInPlace(TKorvalener& run) { run.OutText.PutInPlace(); }

}  // namespace korval
