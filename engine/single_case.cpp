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

void ReadSingleCaseLine(TKorvalener& run) {
  if (run.InDataGiven) return;
  LineReader in;
  if (!in.Open(run.InFile)) {
    int error = errno;
    Say(run, "Can not open inputfile: ", run.InFileOption);
    throw OrderlyStop(1, CannotOpenReason(run, "the input file", run.InFile, error));
  }
  run.InData = std::string(in.ReadLine());
  in.Close();
}

namespace {

// Only a code above "A" (a letter after "A", or "A" and more) counts as a diagnosis for the
// rotation; empty codes, "A" and codes beginning with a digit do not.
bool CountsForRotation(std::string_view code) { return code > std::string_view("A"); }

}  // namespace

int WriteRotatedGrouperInput(TKorvalener& run, int diagnoses, int procedures) {
  Say(run, "Createing GrouperInputFile...");
  ReadSingleCaseLine(run);
  TextWriter out;
  if (!out.Create(run.GrouperInputFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write GrouperInputFile: ", run.GrouperInputFileName);
    throw OrderlyStop(
        1, CannotOpenReason(run, "the grouper input file", run.GrouperInputFileName, error));
  }

  // The rotation list: the case's diagnoses as read, each grouped once as principal diagnosis.
  std::array<FixedText<kCaseDiagnosisLength>, kMaxCaseDiagnoses> rotation;
  int rotation_size = 0;
  std::string_view line = run.InData;
  TSPGRec& r = run.CaseRecord;
  CodeMaps maps = CodeMapsOf(run);
  if (!line.empty()) {
    ResetCase(run);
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
    // The versions follow the case's discharge date; the codes below are normalised with the
    // grouper flags of the chosen version.
    if (run.AutoMode) SelectVersionRow(run, r.DischargeDate.view());
    maps = CodeMapsOf(run);
    r.DischargeDecision = SplitField(line);
    r.DischargeDestination = SplitField(line);
    r.DischargeTreatment = SplitField(line);
    if (r.InputKind == "P") {
      ConvertTwoDigitCodes(r);
    } else if (r.InputKind == "F" || r.InputKind == "f") {
      run.Language = 'F';
    }

    for (int i = 0; i < diagnoses; ++i) {
      rotation[i] = NormaliseDiagnosis(maps, SplitField(line));
      if (CountsForRotation(rotation[i].view())) rotation_size = i + 1;
      r.Diagnoses[i] = rotation[i].view();
    }
    for (int i = 0; i < procedures; ++i)
      StoreNormalisedProcedure(maps, SplitField(line), r.Procedures[i]);
    r.BirthWeight = SplitField(line);
  }
  // The Z-code rule changes the case record that the SPG rules and the result see; the
  // rotation records carry the diagnoses as read.
  ApplyZCodeRule(maps, r);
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
