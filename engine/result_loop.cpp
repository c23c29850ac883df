#include "engine/result_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/job_threads.h"
#include "common/korval_global.h"
#include "common/progress.h"
#include "common/text_file.h"
#include "engine/case_blocks.h"
#include "engine/case_line.h"
#include "engine/completion.h"
#include "engine/grouper_output.h"
#include "engine/options.h"
#include "engine/result_writers.h"
#include "engine/spg_procedure.h"
#include "report/result_layout.h"

namespace korval {

namespace {

constexpr std::size_t kRecordSize = kGrouperOutputRecordSize;

ShortLineVersions VersionsOf(const TKorvalener& run) {
  return {run.CostWeightVersion, run.GrouperVersion, run.ExtraVersion};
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
  LineReader text;
  if (!text.Open(run.CaseTextFileName)) {
    throw FileError(run.CaseTextFileName,
                    std::string("Can not open case text (") + std::strerror(errno) + ")");
  }
  // The lines of an SPG input text given as input are checked here, where they are read once;
  // the MEDSTAT reader checked the cases of its text already.
  const bool check = run.InFormat == "DRG";
  const int threads = CaseThreads(run);
  // Each thread groups with a copy of the run of its own; the last copy is the writing thread's,
  // for a block grouped in a language that an earlier block then changed.
  const std::vector<std::unique_ptr<TKorvalener>> workers =
      WorkerCopies(run, threads > 1 ? threads + 1 : 1);
  TKorvalener& own = *workers.back();
  const std::string gro_path = gro.path();

  const std::int64_t text_size = text.size();
  ProgressMeter progress("cases grouped", text_size);
  std::int64_t next_case = 1;  // the first case of the next block read
  // The texts' language as far as the cases written so far tell (an "F" line switches it for
  // every later case); blocks are grouped ahead in the language known when they are read.
  char language = run.Language;
  auto read = [&](CaseBlock& b) {
    const bool first_block = next_case == 1;
    ReadCaseBlock(text, gro, next_case, b);
    if (check && first_block && !b.last) ExpectCases(run, b, text_size);
    next_case += static_cast<std::int64_t>(b.count);
    progress.Update(next_case - 1, text.consumed());
    b.language_in = language;
    return b.last;
  };
  auto group = [&](CaseBlock& b, int thread) {
    GroupCaseBlock(b, *workers[static_cast<std::size_t>(thread)], check, gro_path);
  };
  auto write = [&](CaseBlock& b) {
    if (b.language_in != language) {
      b.language_in = language;
      GroupCaseBlock(b, own, check, gro_path);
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
    if (done.size() > 0) run.CaseRecord.CaseId = done.Id(done.size() - 1);
    if (b.stopped < b.count) {
      StopAtCase(run, gro, out, "Case", b.first + static_cast<std::int64_t>(b.stopped), b.stop_id,
                 b.stop_reason);
    }
    if (!b.read_failure.empty()) {
      StopAtCase(run, gro, out, "Case", b.first + static_cast<std::int64_t>(b.count), "",
                 b.read_failure);
    }
    if (b.after) std::rethrow_exception(b.after);
  };
  RunInOrder<CaseBlock>(threads, BlocksInHand(threads), read, group, write);
  run.Language = language;
  progress.Finish();
  text.Close();
  return next_case - 1;
}

// Short result lines for the case record filled before the grouper ran: one result for each
// whole grouper output record (the case, then its variants); a trailing part-record is ignored.
// The grouper answers every record it was given: a missing one stops the loop there.
void RecordLoop(TKorvalener& run, GrouperOutputFile& gro, TextWriter& out,
                std::int64_t records_given) {
  const ShortLayout layout = ChooseShortLayout(run.OutFormat);
  std::int32_t record = 0;
  for (;;) {
    std::size_t got = 0;
    try {
      got = gro.Read(run.RecordBuffer.data());
    } catch (const std::exception& e) {
      StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
                 run.CaseRecord.CaseId.view(), e.what());
    }
    if (got != kRecordSize) break;
    out.BeginRecord();
    try {
      ComputeSpg(run);
      CompleteResult(run);
      WriteShortLayout(layout, run.CaseRecord, VersionsOf(run), record, out);
      out.CommitRecord();
      // The first record is the case; the others are its variants.
      if (record == 0 && IsNotGroupable(run.CaseRecord.FinalDrg)) ++run.Counts.not_groupable;
    } catch (const std::exception& e) {
      StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
                 run.CaseRecord.CaseId.view(), e.what());
    }
    ++record;
  }
  if (record < records_given) {
    StopAtCase(run, gro, out, "Grouper output record", std::int64_t{record} + 1,
               run.CaseRecord.CaseId.view(),
               "the grouper wrote " + std::to_string(record) + " whole records of the " +
                   std::to_string(records_given) + " in " + run.GrouperInputFileName + " to " +
                   gro.path());
  }
}

}  // namespace

void CalculateSpg(TKorvalener& run, std::int64_t records_given) {
  Say(run, "Calculating SPG...");
  WarnOnCostWeightVersion(run.DrgIndex, run.CostWeightVersion, run.Findings);
  GrouperOutputFile gro;
  const bool case_text = ReadsCaseText(run.InFormat);
  gro.Open(run.GrouperOutputFileName, case_text);
  TextWriter& out = run.OutText;
  if (!out.Create(run.OutFileName, LinkRule::kReplace, Staging::kTemporary)) {
    throw FileError(run.OutFileName,
                    std::string("Can not create result file (") + std::strerror(errno) + ")",
                    RelativeNameHint(run, run.OutFileName));
  }
  if (case_text) {
    const std::int64_t cases = CaseTextLoop(run, gro, out);
    run.Counts.cases = cases;
    // Records of another length, or with line ends between them, would mis-group every case.
    const std::int64_t size = gro.size();
    if (size >= 0 && size != cases * static_cast<std::int64_t>(kRecordSize)) {
      Warn("the grouper output " + run.GrouperOutputFileName + " holds " + std::to_string(size) +
           " bytes, but the " + std::to_string(cases) + " cases of " + run.CaseTextFileName +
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
    StopAtCase(run, gro, out,
               ReadsCaseText(run.InFormat) ? "Case" : "Grouper output record", 0,
               run.CaseRecord.CaseId.view(), e.what());
  }
  run.Counts.result_lines = out.line_ends();
}

void CompleteGivenDrg(TKorvalener& run) {
  TextWriter& out = run.OutText;
  if (!out.Create(run.OutFileName, LinkRule::kReplace, Staging::kTemporary)) {
    throw FileError(run.OutFileName,
                    std::string("Can not create result file (") + std::strerror(errno) + ")",
                    RelativeNameHint(run, run.OutFileName));
  }
  TSPGRec& r = run.CaseRecord;
  std::string_view line = run.InData;
  const std::string_view drg = SplitField(line);
  r.FinalDrg = drg;
  r.GrouperDrg = r.FinalDrg.view();
  const std::string_view stay = SplitField(line);
  std::int32_t days = 0;
  run.StayDays = TryStrToInt(stay, days) ? days : 0;
  const std::string_view date = run.AutoMode ? SplitField(line) : std::string_view();
  if (run.AutoMode) SelectVersionRow(run, date);
  run.Counts.cases = 1;
  run.Checks.CheckGivenDrg(drg, stay, run.AutoMode, date, 1);
  WarnOnCostWeightVersion(run.DrgIndex, run.CostWeightVersion, run.Findings);
  try {
    CompleteResult(run);
  } catch (const ConvertError& e) {
    out.Abandon();
    throw OrderlyStop(1, "the case of group \"" + std::string(r.FinalDrg.view()) +
                             "\" not completed: " + e.what() + "; the result file " +
                             run.OutFileName + " stays empty");
  }
  // The line reaches the file whole or not at all.
  out.BeginRecord();
  // The default layout, or "ordi" with its line of the grouper's DRG.
  const ShortLayout layout = ChooseShortLayout(run.OutFormat) == ShortLayout::kOrdi
                                 ? ShortLayout::kOrdi
                                 : ShortLayout::kDefault;
  WriteShortLayout(layout, r, VersionsOf(run), 0, out);
  out.LineEnd();
  out.CommitRecord();
  out.Close();
  run.Counts.result_lines = out.line_ends();
  if (IsNotGroupable(r.FinalDrg)) run.Counts.not_groupable = 1;
}

void PutResultInPlace(TKorvalener& run) { run.OutText.PutInPlace(); }

}  // namespace korval
