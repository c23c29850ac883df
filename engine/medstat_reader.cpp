#include "engine/medstat_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/korval_global.h"
#include "common/platform.h"
#include "common/progress.h"
#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/code_normalise.h"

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

// Checks the finished case against the lines its records came from, then writes it.
void WriteCase(TKorvalener& run, const CaseLines& lines, TextWriter& out) {
  run.Checks.CheckCase(run.CaseRecord, lines);
  WriteCaseFields(run.CaseRecord, out);
  out.LineEnd();
}

}  // namespace

void DetectMedstatLayout(TKorvalener& run) {
  LineReader in;
  if (!in.Open(run.InFile)) CannotOpenInput(run, errno);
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
    CannotOpenInput(run, errno);
  }
  in.Close();
}

void ConvertMedstat(TKorvalener& run) {
  Say(run, "Createing SPGInputFile...");
  LineReader in;
  if (!in.Open(run.InFile)) CannotOpenInput(run, errno);
  TextWriter out;
  if (!out.Create(run.CaseTextFileName)) {
    int error = errno;
    Say(run, "Can not write SpgInputFile: ", run.CaseTextFileName);
    throw OrderlyStop(1, CannotOpenReason(run, "the SPG input text", run.CaseTextFileName, error));
  }
  // A case is an "MB" line and the lines after it up to the next "MB" line; it is written when
  // the next case begins, and the last one at the end of the file.
  bool pending = false;
  bool any_case = false;
  std::int64_t cases = 0;
  std::int64_t number = 0;   // the input line
  CaseLines lines{1, 1, 1};  // where the pending case's values come from
  ProgressMeter progress("cases read", FileSizeOf(run.InFile));
  do {
    std::string_view line = in.ReadLine();
    ++number;
    std::string_view type = line.substr(0, 2);
    if (type == "MB") {
      if (pending) WriteCase(run, lines, out);
      pending = any_case = true;
      lines = {number, number, number};
      progress.Update(++cases, in.consumed());
      ReadMbRecord(run, line);
    } else if (type == "MD" || type == "MN" || type == "MF") {
      if (!any_case) NoteRecordBeforeCase(run.Findings, type, number);
      if (type == "MD") {
        lines.codes = number;
        ReadMdRecord(run, line);
      } else if (type == "MN") {
        lines.weight = number;
        ReadMnRecord(run, line);
      } else {
        ReadMfRecord(run, line);
      }
    }
  } while (!in.AtEnd());
  WriteCase(run, lines, out);
  progress.Finish();
  in.Close();
  out.Close();
  if (!any_case) {
    Warn(run.InFile + " holds no MEDSTAT case record \"MB\"; the one result line is an empty case");
  }
}

}  // namespace korval
