#include "engine/medstat_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/job_threads.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/progress.h"
#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/code_normalise.h"
#include "engine/line_blocks.h"

namespace korval {

namespace {

constexpr std::string_view kCaseInputKind = "B";
constexpr std::string_view kDiagnosisSystem = "ICD";
constexpr std::string_view kProcedureSystem = "CHOP";

void Skip(std::string_view& line, int fields) {
  for (int i = 0; i < fields; ++i) TakeField(line);
}

[[noreturn]] void CannotOpenInput(const TKorvalener& run, int error) {
  Say(run, "Can not open inputfile: ", run.InFileOption);
  throw OrderlyStop(1, CannotOpenReason(run, "the input file", run.InFile, error));
}

// "MB": a new case with its data, its first diagnoses and procedures.
void ReadMbRecord(TKorvalener& run, std::string_view line) {
  ResetCase(run);
  TSPGRec& r = run.CaseRecord;
  const CodeMaps maps = CodeMapsOf(run);
  r.LayoutTag = kFullLayoutTag;
  r.WriterTag = kMedstatWriterTag;
  Skip(line, 1);  // record type
  r.MbField2 = TakeField(line);
  r.MbField3 = TakeField(line);
  r.MbField4 = TakeField(line);
  std::string_view case_id = TakeField(line);
  r.CaseId = case_id;
  r.CaseIdCopy = case_id;
  r.InputKind = kCaseInputKind;
  r.MbField6 = TakeField(line);
  Skip(line, 4);  // fields 7 to 10
  r.Sex = TakeField(line);
  r.BirthDate = TakeField(line);
  r.Age = TakeField(line);
  r.MbField14 = TakeField(line);
  r.MbField15 = TakeField(line);
  r.AdmissionDate = TakeField(line);
  r.MbField17 = TakeField(line);
  r.AdmissionType = TakeField(line);
  r.MbField19 = TakeField(line);
  r.MbField20 = TakeField(line);
  r.MbField21 = TakeField(line);
  r.MbField22 = TakeField(line);
  r.LeaveHours = TakeField(line);
  r.MbField24 = TakeField(line);
  r.MbField25 = TakeField(line);
  r.DischargeDate = TakeField(line);
  r.DischargeDecision = TakeField(line);
  r.DischargeDestination = TakeField(line);
  r.DischargeTreatment = TakeField(line);

  const int codes = run.MedstatLongLayout ? kLongMbCodes : kShortMbCodes;
  for (int i = 0; i < codes; ++i) StoreNormalisedDiagnosis(maps, TakeField(line), r.Diagnoses[i]);
  r.DiagnosisSystem = kDiagnosisSystem;
  StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[0]);
  r.ProcedureExtra = TakeField(line);
  for (int i = 1; i < codes; ++i) StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[i]);
  r.ProcedureSystem = kProcedureSystem;
  ApplyZCodeRule(maps, r);
}

// "MD": the case's full code lists, replacing those of the "MB" record (and of an earlier
// "MD" record) entirely.
void ReadMdRecord(TKorvalener& run, std::string_view line) {
  TSPGRec& r = run.CaseRecord;
  const CodeMaps maps = CodeMapsOf(run);
  Skip(line, 3);
  StoreNormalisedDiagnosis(maps, TakeField(line), r.Diagnoses[0]);
  Skip(line, 2);
  StoreNormalisedDiagnosis(maps, TakeField(line), r.Diagnoses[1]);
  for (int i = 2; i < kMdDiagnoses; ++i) {
    StoreNormalisedDiagnosis(maps, TakeField(line), r.Diagnoses[i]);
    Skip(line, kMdSkippedAfterDiagnosis);
  }
  StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[0]);
  Skip(line, 1);
  r.ProcedureExtra = TakeField(line);
  Skip(line, 2);
  for (int i = 1; i < kMdProcedures; ++i) {
    StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[i]);
    Skip(line, kMdSkippedAfterProcedure);
  }
  ApplyZCodeRule(maps, r);
}

// "MN": the birth weight of a newborn, zero-padded to four digits.
void ReadMnRecord(TKorvalener& run, std::string_view line) {
  Skip(line, kMnWeightField - 1);
  run.CaseRecord.BirthWeight = TakeField(line);
  run.CaseRecord.BirthWeight.ZeroPadLeft(kBirthWeightDigits);
}

// "MF": one more value carried to the output.
void ReadMfRecord(TKorvalener& run, std::string_view line) {
  Skip(line, 1);
  run.CaseRecord.MfField2 = TakeField(line);
}

// Lines of a MEDSTAT file in a block of whole cases, and the case text lines made of them.
struct MedstatBlock : LineBlock {
  bool opens_file = false;  // the file's first block, which may hold records before any case
  CaseOutputs done;
};

}  // namespace

void DetectMedstatLayout(TKorvalener& run) {
  // The lines looked at here are read again by the conversion, from the same open file: a file
  // that can be read only once (a pipe) is not opened a second time.
  LineReader& in = run.InputText;
  if (!in.Open(run.InFile)) CannotOpenInput(run, errno);
  in.KeepFromStart();
  try {
    for (int i = 0; i < kLayoutProbeLines && !in.AtEnd(); ++i) {
      std::string_view line = in.ReadLine();
      if (line.substr(0, 3) == "MB|") {
        run.MedstatLongLayout = std::count(line.begin(), line.end(), '|') == kLongMbSeparators;
        break;
      }
    }
  } catch (const FileError&) {
    // A file that cannot be read is reported like one that cannot be opened.
    const int error = errno;
    in.Close();
    CannotOpenInput(run, error);
  }
  in.Rewind();
}

void ConvertMedstat(TKorvalener& run) {
  Say(run, "Createing SPGInputFile...");
  // The input as the layout detection left it open, else opened here.
  LineReader& in = run.InputText;
  if (!in.is_open() && !in.Open(run.InFile)) CannotOpenInput(run, errno);
  TextWriter out;
  if (!out.Create(run.CaseTextFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write SpgInputFile: ", run.CaseTextFileName);
    throw OrderlyStop(1, CannotOpenReason(run, "the SPG input text", run.CaseTextFileName, error));
  }
  // A case is an "MB" line and the lines after it up to the next "MB" line; it is written when
  // the next case begins, and the last one at the end of the file. The lines are read here in
  // blocks of whole cases (each block after the first begins with an "MB" line), the cases of a
  // block converted and checked on the run's threads, and written in the order of the file.
  const int threads = CaseThreads(run);
  const std::vector<std::unique_ptr<TKorvalener>> workers = WorkerCopies(run, threads);
  bool any_case = false;
  std::int64_t cases = 0;
  std::int64_t number = 0;  // the input lines read
  std::string carried;      // the "MB" line that begins the next block
  bool carrying = false;
  ProgressMeter progress("cases read", in.size());
  auto read = [&](MedstatBlock& b) {
    b.Start(number + 1);
    b.opens_file = number == 0;
    std::size_t block_cases = 0;
    if (carrying) {
      b.Take(carried);
      carrying = false;
      ++block_cases;
    }
    // The first line is read whatever the file holds; the end test comes before every other.
    for (bool first_line = number == 0;; first_line = false) {
      if (!first_line && b.AtEnd(in)) break;
      std::string_view line;
      if (!b.Read(in, line)) break;
      ++number;
      if (line.substr(0, 2) == "MB") {
        any_case = true;
        progress.Update(++cases, in.consumed());
        if (block_cases == kCasesPerBlock) {
          carried.assign(line);
          carrying = true;
          break;
        }
        ++block_cases;
      }
      b.Take(line);
    }
    return b.last;
  };
  auto convert = [&](MedstatBlock& b, int thread) {
    TKorvalener& w = *workers[static_cast<std::size_t>(thread)];
    CaseOutputs& o = b.done;
    o.Clear();
    w.Findings.GatherInto(&o.findings);
    // Records before the file's first case fill the record as it stands at the start.
    if (b.opens_file) w.CaseRecord = TSPGRec();
    bool pending = false;
    bool any = !b.opens_file;
    CaseLines lines{b.first, b.first, b.first};
    const std::int64_t errors_before = w.Findings.errors();
    const std::int64_t warnings_before = w.Findings.warnings();
    // The rows gathered so far are of records outside any case.
    auto end_leading = [&] {
      o.leading_end = o.findings.size();
      o.leading = {w.Findings.errors() - errors_before, w.Findings.warnings() - warnings_before};
    };
    auto write_case = [&] {
      if (o.size() == 0) end_leading();
      o.EndFindings(w.Checks.CheckCaseGathered(w.CaseRecord, lines));
      WriteCaseFields(w.CaseRecord, o.out);
      o.out.LineEnd();
      o.EndCase(w.CaseRecord.CaseId.view(), lines.record);
    };
    for (std::size_t i = 0; i < b.count; ++i) {
      const std::int64_t line_number = b.first + static_cast<std::int64_t>(i);
      const std::string_view line = b.Line(i);
      const std::string_view type = line.substr(0, 2);
      if (type == "MB") {
        if (pending) write_case();
        pending = any = true;
        lines = {line_number, line_number, line_number};
        ReadMbRecord(w, line);
      } else if (type == "MD" || type == "MN" || type == "MF") {
        if (!any) NoteRecordBeforeCase(w.Findings, type, line_number);
        if (type == "MD") {
          lines.codes = line_number;
          ReadMdRecord(w, line);
        } else if (type == "MN") {
          lines.weight = line_number;
          ReadMnRecord(w, line);
        } else {
          ReadMfRecord(w, line);
        }
      }
    }
    // The block's last case is whole: the next block begins with a case; the file's last case is
    // written at its end, an empty one when the file holds none. A file that could not be read
    // to its end leaves its last case unwritten.
    if (!b.read_error && !b.after && (pending || b.last)) write_case();
    if (o.size() == 0) end_leading();
    w.Findings.GatherInto(nullptr);
  };
  auto write = [&](MedstatBlock& b) {
    const CaseOutputs& o = b.done;
    run.Findings.AddGathered(std::string_view(o.findings).substr(0, o.leading_end), o.leading,
                             false);
    for (std::size_t i = 0; i < o.size(); ++i) {
      run.Checks.AddGatheredCase(o.Id(i), o.lines[i], o.Findings(i), o.found[i]);
      out.WriteLines(o.Lines(i), o.LineEnds(i));
    }
    if (b.read_error) std::rethrow_exception(b.read_error);
    if (b.after) std::rethrow_exception(b.after);
  };
  RunInOrder<MedstatBlock>(threads, BlocksInHand(threads), read, convert, write);
  progress.Finish();
  in.Close();
  out.Close();
  out.PutInPlace();
  if (!any_case) {
    Warn(run.InFile + " holds no MEDSTAT case record \"MB\"; the one result line is an empty case");
  }
}

}  // namespace korval
