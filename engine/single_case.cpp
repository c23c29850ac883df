#include "engine/single_case.h"

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/fixed_text.h"
#include "common/korval_global.h"
#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/code_normalise.h"
#include "engine/grouper_input.h"
#include "engine/options.h"

namespace korval {

namespace {

// A single-case line has at most this many diagnoses (DRG2009).
constexpr int kMaxCaseDiagnoses = 51;
// Diagnosis codes of a single-case line are cut to this many characters.
constexpr int kCaseDiagnosisLength = 5;

}  // namespace

std::string ReadSingleCaseLine(TKorvalener& run) {
  const RunSettings& s = run.Settings;
  if (s.InDataGiven) return s.InData;
  LineReader in;
  if (!in.Open(s.InFile)) {
    int error = errno;
    Say(run, "Can not open inputfile: ", s.InFileOption);
    throw OrderlyStop(1, CannotOpenReason(s, "the input file", s.InFile, error));
  }
  std::string line(in.ReadLine());
  in.Close();
  return line;
}

namespace {

// Only a code above "A" (a letter after "A", or "A" and more) counts as a diagnosis for the
// rotation; empty codes, "A" and codes beginning with a digit do not.
bool CountsForRotation(std::string_view code) { return code > std::string_view("A"); }

using Rotation = std::array<FixedText<kCaseDiagnosisLength>, kMaxCaseDiagnoses>;

// Reads a DRG2007 or DRG2009 case line (`diagnoses` and `procedures` long lists) into the case
// record of `work`, its diagnoses as read into `rotation` too; returns how many of them count for
// the rotation. In automatic mode the case's versions are chosen by its discharge date, before its
// codes are normalised with them. An empty line leaves the record as it stands.
int ReadRotatedCase(const RunSettings& s, std::string_view line, int diagnoses, int procedures,
                    CaseWork& work, Rotation& rotation) {
  if (line.empty()) return 0;
  TSPGRec& r = work.CaseRecord;
  ResetCase(work);
  r.MbField6 = "A";
  r.CaseId = SplitField(line);
  r.InputKind = SplitField(line);
  r.Sex = SplitField(line);
  r.BirthDate = SplitField(line);
  r.AdmissionDate = SplitField(line);
  r.MbField17 = SplitField(line);
  r.AdmissionType = SplitField(line);
  // A second admission code travels behind a "^" in the same field.
  std::string_view second_type = SplitField(line);
  if (!second_type.empty()) {
    std::string joined(r.AdmissionType.view());
    joined.append("^").append(second_type);
    r.AdmissionType = joined;
  }
  r.MbField22 = SplitField(line);
  r.LeaveHours = SplitField(line);
  r.DischargeDate = SplitField(line);
  if (s.AutoMode) SelectVersionRow(s, r.DischargeDate.view(), work.Versions);
  const CodeMaps maps = CodeMapsOf(s, work);
  r.DischargeDecision = SplitField(line);
  r.DischargeDestination = SplitField(line);
  r.DischargeTreatment = SplitField(line);
  if (r.InputKind == "P") {
    ConvertTwoDigitCodes(r);
  } else if (r.InputKind == "F" || r.InputKind == "f") {
    work.Language = 'F';
  }

  int rotation_size = 0;
  for (int i = 0; i < diagnoses; ++i) {
    rotation[i] = NormaliseDiagnosis(maps, SplitField(line));
    if (CountsForRotation(rotation[i].view())) rotation_size = i + 1;
    r.Diagnoses[i] = rotation[i].view();
  }
  for (int i = 0; i < procedures; ++i)
    StoreNormalisedProcedure(maps, SplitField(line), r.Procedures[i]);
  r.BirthWeight = SplitField(line);
  return rotation_size;
}

}  // namespace

int WriteRotatedGrouperInput(TKorvalener& run, int diagnoses, int procedures) {
  const RunSettings& s = run.Settings;
  Say(run, "Createing GrouperInputFile...");
  const std::string case_line = ReadSingleCaseLine(run);
  TextWriter out;
  if (!out.Create(s.GrouperInputFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write GrouperInputFile: ", s.GrouperInputFileName);
    throw OrderlyStop(1,
                      CannotOpenReason(s, "the grouper input file", s.GrouperInputFileName, error));
  }

  // The rotation list: the case's diagnoses as read, each grouped once as principal diagnosis.
  Rotation rotation;
  CaseWork& work = run.Case;
  TSPGRec& r = work.CaseRecord;
  const int rotation_size = ReadRotatedCase(s, case_line, diagnoses, procedures, work, rotation);
  // The Z-code rule changes the case record that the SPG rules and the result see; the
  // rotation records carry the diagnoses as read.
  ApplyZCodeRule(CodeMapsOf(s, work), r);
  // The case as the SPG rules and the result see it, before the grouper record pads its weight.
  run.Checks.CheckCase(r, {1, 1, 1});

  BuildGrouperRecord(r, run.RecordBuffer);
  const std::string_view record(run.RecordBuffer.data(), kGrouperInputRecordSize);
  // Record `shift` carries rotation[shift] as principal diagnosis, then the others in order,
  // wrapping around. A record has 50 diagnosis positions: the 51st entry of a rotation would
  // land on the principal procedure's columns, so it is not written.
  const int positions = rotation_size < kGriDiagnoses ? rotation_size : kGriDiagnoses;
  for (int shift = 0; shift < rotation_size; ++shift) {
    for (int k = 0; k < positions; ++k)
      WriteColumns(run.RecordBuffer, rotation[(k + shift) % rotation_size].view(), GriDiagnosis(k));
    out.Write(record);
  }
  if (rotation_size == 0) out.Write(record);
  out.Close();
  out.PutInPlace();
  return rotation_size == 0 ? 1 : rotation_size;
}

}  // namespace korval
