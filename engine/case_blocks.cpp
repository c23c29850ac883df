#include "engine/case_blocks.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "common/job_threads.h"
#include "engine/case_checks.h"
#include "engine/case_line.h"
#include "engine/completion.h"
#include "engine/result_writers.h"
#include "engine/spg_procedure.h"
#include "report/not_groupable.h"

namespace korval {

namespace {

constexpr std::size_t kRecordSize = kGrouperRecordBytes;

}  // namespace

int CaseThreads(const TKorvalener& run) {
  return run.Threads > 0 ? run.Threads : MachineCores();
}

std::vector<std::unique_ptr<TKorvalener>> WorkerCopies(const TKorvalener& run, int count) {
  std::vector<std::unique_ptr<TKorvalener>> copies;
  for (int t = 0; t < count; ++t) {
    copies.push_back(std::make_unique<TKorvalener>(run, TKorvalener::WorkerCopy{}));
  }
  return copies;
}

void LineBlock::Start(std::int64_t first_number) {
  first = first_number;
  count = 0;
  text.clear();
  line_ends.clear();
  read_error = nullptr;
  after = nullptr;
  last = false;
}

void LineBlock::Take(std::string_view line) {
  text.append(line);
  line_ends.push_back(text.size());
  ++count;
}

bool LineBlock::Read(LineReader& reader, std::string_view& line) {
  try {
    line = reader.ReadLine();
    return true;
  } catch (...) {
    read_error = std::current_exception();
    last = true;
    return false;
  }
}

bool LineBlock::AtEnd(LineReader& reader) {
  try {
    last = reader.AtEnd();
  } catch (...) {
    after = std::current_exception();
    last = true;
  }
  return last;
}

void ReadLineBlock(LineReader& text, std::int64_t first, LineBlock& b) {
  b.Start(first);
  while (b.count < kCasesPerBlock) {
    std::string_view line;
    if (!b.Read(text, line)) return;
    b.Take(line);
    if (b.AtEnd(text)) return;
  }
}

void ReadCaseBlock(LineReader& text, GrouperOutputFile& gro, std::int64_t first, CaseBlock& b) {
  ReadLineBlock(text, first, b);
  b.read_failure.clear();
  if (b.read_error) {
    try {
      std::rethrow_exception(b.read_error);
    } catch (const std::exception& e) {
      b.read_failure = e.what();
    }
  }
  // The grouper wrote one record per case line, in the same order.
  b.records.resize(b.count * kRecordSize);
  bool failed = false;
  const std::size_t got = gro.ReadBlock(b.records.data(), b.records.size(), failed);
  b.whole_records = got / kRecordSize;
  if (failed) {
    // The record that could not be read stops the run at its case, before its line is looked at.
    b.count = b.whole_records;
    b.read_failure = FileError(gro.path(), "Can not read file").what();
    b.after = nullptr;
    b.last = true;
  }
}

void CaseOutputs::Clear() {
  out.ClearBytes();
  out_ends.clear();
  out_line_ends.clear();
  ids.clear();
  id_ends.clear();
  lines.clear();
  findings.clear();
  found.clear();
  leading = {0, 0, 0};
}

void CaseOutputs::EndCase(std::string_view id, std::int64_t line) {
  out_ends.push_back(out.Bytes().size());
  out_line_ends.push_back(out.line_ends());
  ids.append(id);
  id_ends.push_back(ids.size());
  lines.push_back(line);
}

void CheckCaseGathered(TKorvalener& worker, const CaseLines& lines, CaseOutputs& o) {
  const FindingsFile& f = worker.Findings;
  const std::int64_t errors = f.errors();
  const std::int64_t warnings = f.warnings();
  worker.Checks.CheckCase(worker.CaseRecord, lines, IdCheck::kElsewhere);
  o.found.push_back({o.findings.size(), f.errors() - errors, f.warnings() - warnings});
}

void AddCaseFindings(TKorvalener& run, const CaseOutputs& o, std::size_t i) {
  run.Findings.BeginCase(o.Id(i));
  run.Checks.CheckCaseId(o.Id(i), o.lines[i]);
  run.Findings.AddGathered(o.Findings(i), o.found[i].errors, o.found[i].warnings);
}

void GroupCaseBlock(CaseBlock& b, TKorvalener& run, bool check, std::string_view records_file) {
  run.Language = b.language_in;
  b.done.Clear();
  b.not_groupable.clear();
  b.stopped = b.count;
  b.stop_reason.clear();
  b.stop_id.clear();
  run.Findings.GatherInto(&b.done.findings);
  TSPGRec& r = run.CaseRecord;
  for (std::size_t i = 0; i < b.count; ++i) {
    const std::int64_t number = b.first + static_cast<std::int64_t>(i);
    r.CaseId.clear();
    try {
      ReadCaseLine(run, b.Line(i));
      // A case line without a whole record stops rather than grouping the case against bytes
      // that are not its own.
      if (i >= b.whole_records) {
        throw std::runtime_error("no whole grouper output record for this case in " +
                                 std::string(records_file));
      }
      if (check) CheckCaseGathered(run, {number, number, number}, b.done);
      run.GrouperRecordAt = b.records.data() + i * kRecordSize;
      ComputeSpg(run);
      CompleteResult(run);
      WriteCaseFields(r, b.done.out);
      WriteResultFields(r, run.Language, b.done.out);
    } catch (const std::exception& e) {
      run.GrouperRecordAt = nullptr;
      b.stopped = i;
      b.stop_reason = e.what();
      b.stop_id = r.CaseId.view();
      break;
    }
    run.GrouperRecordAt = nullptr;
    b.done.EndCase(r.CaseId.view(), number);
    b.not_groupable.push_back(IsNotGroupable(r.FinalDrg) ? 1 : 0);
  }
  run.Findings.GatherInto(nullptr);
  b.language_out = run.Language;
}

}  // namespace korval
