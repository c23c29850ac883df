#include "engine/medstat_reader.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "engine/block_reader.h"
#include "engine/case_checks.h"
#include "engine/case_line.h"
#include "engine/code_normalise.h"
#include "engine/line_blocks.h"

namespace korval {

namespace {

constexpr std::string_view kCaseInputKind = "B";
constexpr std::string_view kDiagnosisSystem = "ICD";
constexpr std::string_view kProcedureSystem = "CHOP";

// The record types the reader takes, by the first two characters of a line; every other line is
// skipped.
enum class MedstatRecord { kMb, kMd, kMn, kMf, kOther };

MedstatRecord RecordTypeOf(std::string_view line) {
  const std::string_view type = line.substr(0, 2);
  if (type == "MB") return MedstatRecord::kMb;
  if (type == "MD") return MedstatRecord::kMd;
  if (type == "MN") return MedstatRecord::kMn;
  if (type == "MF") return MedstatRecord::kMf;
  return MedstatRecord::kOther;
}

void Skip(std::string_view& line, int fields) {
  for (int i = 0; i < fields; ++i) TakeField(line);
}

[[noreturn]] void CannotOpenInput(const TKorvalener& run, int error) {
  const RunSettings& s = run.Settings;
  Say(run, "Can not open inputfile: ", s.InFileOption);
  throw OrderlyStop(1, CannotOpenReason(s, "the input file", s.InFile, error));
}

// "MB": a new case with its data, its first diagnoses and procedures (10 of each in the short
// layout, 30 in the long one).
void ReadMbRecord(const RunSettings& settings, bool long_layout, std::string_view line,
                  CaseWork& work) {
  ResetCase(work);
  TSPGRec& r = work.CaseRecord;
  const CodeMaps maps = CodeMapsOf(settings, work);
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

  const int codes = long_layout ? kLongMbCodes : kShortMbCodes;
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
void ReadMdRecord(const RunSettings& settings, std::string_view line, CaseWork& work) {
  TSPGRec& r = work.CaseRecord;
  const CodeMaps maps = CodeMapsOf(settings, work);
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
void ReadMnRecord(std::string_view line, TSPGRec& r) {
  Skip(line, kMnWeightField - 1);
  r.BirthWeight = TakeField(line);
  r.BirthWeight.ZeroPadLeft(kBirthWeightDigits);
}

// "MF": one more value carried to the output.
void ReadMfRecord(std::string_view line, TSPGRec& r) {
  Skip(line, 1);
  r.MfField2 = TakeField(line);
}

// Lines of a MEDSTAT file in a block of whole cases, and the case text lines made of them.
struct MedstatBlock : LineBlock {
  bool opens_file = false;  // the file's first block, which may hold records before any case
  CaseOutputs done;
};

// Cuts the file into blocks of whole cases: a case is an "MB" line and the lines after it up to
// the next "MB" line, and each block after the first begins with the "MB" line that ended the
// block before (carried over), so that the records of a case never straddle two blocks.
class MedstatCutter {
 public:
  explicit MedstatCutter(BlockReader& blocks) : blocks_(blocks) {}

  // Reads the next block, of kCasesPerBlock cases at most; true for the last. The file's first
  // line is read whatever the file holds; the end test comes before every other line.
  bool Read(MedstatBlock& b) {
    LineReader& in = blocks_.in();
    b.Start(lines_ + 1);
    b.opens_file = lines_ == 0;
    std::size_t block_cases = 0;
    if (carrying_) {
      b.Take(carried_);
      carrying_ = false;
      ++block_cases;
    }
    for (bool first_line = lines_ == 0;; first_line = false) {
      if (!first_line && b.AtEnd(in)) break;
      std::string_view line;
      if (!b.Read(in, line)) break;
      ++lines_;
      if (RecordTypeOf(line) == MedstatRecord::kMb) {
        blocks_.Count(++cases_);
        if (block_cases == kCasesPerBlock) {
          carried_.assign(line);
          carrying_ = true;
          break;
        }
        ++block_cases;
      }
      b.Take(line);
    }
    return b.last;
  }

  bool any_case() const { return cases_ > 0; }

 private:
  BlockReader& blocks_;
  std::int64_t lines_ = 0;  // the input lines read
  std::int64_t cases_ = 0;  // the "MB" records read
  std::string carried_;     // the "MB" line that begins the next block
  bool carrying_ = false;
};

// The cases of one block as a grouping thread makes them: the case in hand, the input lines its
// values come from, and what the block gives of it, checked (its findings gathered in the
// worker's findings) and written as one line of the SPG input text.
class BlockCases {
 public:
  BlockCases(MedstatBlock& b, CaseWorker& w)
      : out_(b.done),
        w_(w),
        any_(!b.opens_file),
        errors_before_(w.findings.errors()),
        warnings_before_(w.findings.warnings()) {
    out_.Clear();
    w_.findings.GatherInto(&out_.findings);
    // Records before the file's first case fill the record as it stands at the start.
    if (b.opens_file) w_.work.CaseRecord = TSPGRec();
    lines_ = {b.first, b.first, b.first};
  }
  ~BlockCases() { w_.findings.GatherInto(nullptr); }
  BlockCases(const BlockCases&) = delete;
  BlockCases& operator=(const BlockCases&) = delete;

  // An "MB" record at input line `line` ends the case in hand (written) and begins a new one.
  void BeginCase(std::int64_t line) {
    if (pending_) EndCase();
    pending_ = any_ = true;
    lines_ = {line, line, line};
  }
  // A record of type `type` at `line` that adds to the case in hand: the one of its code lists
  // ("MD") or of its birth weight ("MN") is named in its findings. Before the file's first case
  // the record belongs to none (a finding).
  void AddRecord(MedstatRecord type, std::string_view name, std::int64_t line) {
    if (!any_) NoteRecordBeforeCase(w_.findings, name, line);
    if (type == MedstatRecord::kMd) lines_.codes = line;
    if (type == MedstatRecord::kMn) lines_.weight = line;
  }
  // The end of the block: its last case is whole, as the next block begins with a case; the
  // file's last case is written at its end, an empty one when the file holds none. A file that
  // could not be read to its end leaves its last case unwritten.
  void EndBlock(const MedstatBlock& b) {
    if (!b.read_error && !b.after && (pending_ || b.last)) EndCase();
    if (out_.size() == 0) EndLeading();
  }

 private:
  // The rows gathered so far are of records outside any case.
  void EndLeading() {
    out_.leading_end = out_.findings.size();
    out_.leading = {w_.findings.errors() - errors_before_,
                    w_.findings.warnings() - warnings_before_};
  }
  void EndCase() {
    if (out_.size() == 0) EndLeading();
    const TSPGRec& r = w_.work.CaseRecord;
    out_.EndFindings(CheckCaseGathered(r, lines_, w_.findings));
    WriteCaseFields(r, out_.out);
    out_.out.LineEnd();
    out_.EndCase(r.CaseId.view(), lines_.record);
  }

  CaseOutputs& out_;
  CaseWorker& w_;
  bool pending_ = false;  // a case is in hand
  bool any_;              // a case began in this block or one before it
  CaseLines lines_;
  const std::int64_t errors_before_;
  const std::int64_t warnings_before_;
};

// The MEDSTAT record rules on the lines of one block: each "MB" record begins a case, an "MD"
// record replaces its code lists, an "MN" record gives its birth weight, an "MF" record one more
// value; every other line is skipped.
void ConvertMedstatBlock(const RunSettings& settings, bool long_layout, MedstatBlock& b,
                         CaseWorker& w) {
  BlockCases cases(b, w);
  TSPGRec& r = w.work.CaseRecord;
  for (std::size_t i = 0; i < b.count; ++i) {
    const std::int64_t at = b.first + static_cast<std::int64_t>(i);
    const std::string_view line = b.Line(i);
    const MedstatRecord type = RecordTypeOf(line);
    switch (type) {
      case MedstatRecord::kMb:
        cases.BeginCase(at);
        ReadMbRecord(settings, long_layout, line, w.work);
        break;
      case MedstatRecord::kMd:
        cases.AddRecord(type, line.substr(0, 2), at);
        ReadMdRecord(settings, line, w.work);
        break;
      case MedstatRecord::kMn:
        cases.AddRecord(type, line.substr(0, 2), at);
        ReadMnRecord(line, r);
        break;
      case MedstatRecord::kMf:
        cases.AddRecord(type, line.substr(0, 2), at);
        ReadMfRecord(line, r);
        break;
      case MedstatRecord::kOther:
        break;
    }
  }
  cases.EndBlock(b);
}

}  // namespace

void DetectMedstatLayout(TKorvalener& run) {
  // The lines looked at here are read again by the conversion, from the same open file: a file
  // that can be read only once (a pipe) is not opened a second time.
  LineReader& in = run.InputText;
  if (!in.Open(run.Settings.InFile)) CannotOpenInput(run, errno);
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
  const RunSettings& s = run.Settings;
  Say(run, "Createing SPGInputFile...");
  // The input as the layout detection left it open, else opened here.
  LineReader& in = run.InputText;
  if (!in.is_open() && !in.Open(s.InFile)) CannotOpenInput(run, errno);
  TextWriter out;
  if (!out.Create(s.CaseTextFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write SpgInputFile: ", s.CaseTextFileName);
    throw OrderlyStop(1, CannotOpenReason(s, "the SPG input text", s.CaseTextFileName, error));
  }
  // The lines are read in blocks of whole cases, the cases of a block converted and checked on
  // the run's threads, and written in the order of the file.
  const bool long_layout = run.MedstatLongLayout;
  BlockReader blocks(run, in, "cases read");
  MedstatCutter cutter(blocks);
  blocks.Run<MedstatBlock>(
      [&](MedstatBlock& b) { return cutter.Read(b); },
      [&](MedstatBlock& b, CaseWorker& w) { ConvertMedstatBlock(s, long_layout, b, w); },
      [&](MedstatBlock& b) {
        const CaseOutputs& o = b.done;
        run.Findings.AddGathered(std::string_view(o.findings).substr(0, o.leading_end), o.leading,
                                 false);
        for (std::size_t i = 0; i < o.size(); ++i) {
          run.Checks.AddGatheredCase(o.Id(i), o.lines[i], o.Findings(i), o.found[i]);
          out.WriteLines(o.Lines(i), o.LineEnds(i));
        }
      });
  in.Close();
  out.Close();
  out.PutInPlace();
  if (!cutter.any_case()) {
    Warn(s.InFile + " holds no MEDSTAT case record \"MB\"; the one result line is an empty case");
  }
}

}  // namespace korval
