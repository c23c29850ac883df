#include "engine/case_line.h"

#include <cstring>

#include "common/byte_copy.h"
#include "common/korval_global.h"
#include "engine/code_normalise.h"

namespace korval {

namespace {

// Calls `fn` on case fields 1 to 29 in the order of the line. Reader and writer share it, so
// the two cannot drift apart.
template <typename Record, typename Fn>
void ForEachHeadField(Record& r, Fn&& fn) {
  fn(r.LayoutTag);
  fn(r.CaseId);
  fn(r.InputKind);
  fn(r.AuxField4);
  fn(r.WriterTag);
  fn(r.MbField2);
  fn(r.MbField3);
  fn(r.MbField4);
  fn(r.CaseIdCopy);
  fn(r.MbField6);
  fn(r.Sex);
  fn(r.BirthDate);
  fn(r.Age);
  fn(r.MbField14);
  fn(r.MbField15);
  fn(r.AdmissionDate);
  fn(r.MbField17);
  fn(r.AdmissionType);
  fn(r.MbField19);
  fn(r.MbField20);
  fn(r.MbField21);
  fn(r.MbField22);
  fn(r.LeaveHours);
  fn(r.MbField24);
  fn(r.MbField25);
  fn(r.DischargeDate);
  fn(r.DischargeDecision);
  fn(r.DischargeDestination);
  fn(r.DischargeTreatment);
}

// The digit d of a two-digit code "0d" when d is one of `digits`; 0 otherwise.
char ZeroLedDigit(std::string_view code, std::string_view digits) {
  if (code.size() == 2 && code[0] == '0' && digits.find(code[1]) != std::string_view::npos) {
    return code[1];
  }
  return 0;
}

// A case's code lists end in long runs of empty entries: eight empty fields at the front of
// `line` ("||||||||") are passed at once when at least `left` fields of the list remain, and
// true returned. The reset case record holds those entries empty already.
constexpr int kEmptyRun = 8;
bool PassEmptyRun(std::string_view& line, int left) {
  if (left < kEmptyRun || line.size() < kEmptyRun) return false;
  if (std::memcmp(line.data(), "||||||||", kEmptyRun) != 0) return false;
  line.remove_prefix(kEmptyRun);
  return true;
}

// The number of entries of `list` before `end` up to its last non-empty one.
template <typename List>
int FilledEntries(const List& list, int begin, int end) {
  while (end > begin && list[static_cast<std::size_t>(end - 1)].empty()) --end;
  return end;
}

template <std::size_t N>
void SetDigit(FixedText<N>& field, char digit) {
  field = std::string_view(&digit, 1);
}

}  // namespace

// Cases keyed in by hand ("P") carry the two-digit codes of the statistics forms; the grouper
// and the SPG rules expect the one-digit codes.
void ConvertTwoDigitCodes(TSPGRec& r) {
  if (char d = ZeroLedDigit(r.Sex, "12")) {
    SetDigit(r.Sex, d);
  } else {
    SetDigit(r.Sex, '9');  // unknown sex
  }

  // An admission type may carry a second code after "^"; a transfer ("03") there decides.
  std::string_view type = r.AdmissionType.view();
  std::size_t caret = type.find('^');
  if (caret != std::string_view::npos) {
    if (type.substr(caret + 1) == "03") {
      type = "03";
    } else {
      type = type.substr(0, caret);
    }
  }
  if (char d = ZeroLedDigit(type, "12389")) SetDigit(r.AdmissionType, d);

  std::string_view decision = r.DischargeDecision.view();
  if (decision == "11") {
    SetDigit(r.DischargeDecision, '1');
  } else if (decision == "05" || decision == "06") {
    // Died: there is no stay and no treatment after discharge.
    SetDigit(r.DischargeDecision, '5');
    SetDigit(r.DischargeDestination, '0');
    SetDigit(r.DischargeTreatment, '0');
    return;
  } else if (char d = ZeroLedDigit(decision, "12389")) {
    SetDigit(r.DischargeDecision, d);
  }

  std::string_view destination = r.DischargeDestination.view();
  if (destination == "10" || destination == "16") {
    SetDigit(r.DischargeDestination, '6');
  } else if (char d = ZeroLedDigit(destination, "123456789")) {
    SetDigit(r.DischargeDestination, d);
  }

  if (char d = ZeroLedDigit(r.DischargeTreatment, "1234589")) SetDigit(r.DischargeTreatment, d);
}

void ReadCaseLine(const RunSettings& settings, std::string_view line, CaseWork& work) {
  ResetCase(work);
  TSPGRec& r = work.CaseRecord;
  const CodeMaps maps = CodeMapsOf(settings, work);
  ForEachHeadField(r, [&line](auto& field) { field = TakeField(line); });

  const bool full = r.LayoutTag == kFullLayoutTag;
  const int diagnoses = full ? kFullLayoutDiagnoses : kShortLayoutDiagnoses;
  const int procedures = full ? kFullLayoutProcedures : kShortLayoutProcedures;
  for (int i = 0; i < diagnoses;) {
    if (PassEmptyRun(line, diagnoses - i)) {
      i += kEmptyRun;
    } else {
      StoreNormalisedDiagnosis(maps, TakeField(line), r.Diagnoses[i++]);
    }
  }
  r.DiagnosisSystem = TakeField(line);
  StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[0]);
  r.ProcedureExtra = TakeField(line);
  for (int i = 1; i < procedures;) {
    if (PassEmptyRun(line, procedures - i)) {
      i += kEmptyRun;
    } else {
      StoreNormalisedProcedure(maps, TakeField(line), r.Procedures[i++]);
    }
  }
  ApplyZCodeRule(maps, r);

  r.ProcedureSystem = TakeField(line);
  r.BirthWeight = TakeField(line);
  r.MfField2 = TakeField(line);
  r.AuxFlag = TakeField(line);
  for (int i = 0; i < kExtraFieldEntries;) {
    if (PassEmptyRun(line, kExtraFieldEntries - i)) {
      i += kEmptyRun;
    } else {
      r.ExtraFields[static_cast<std::size_t>(i++)] = TakeField(line);
    }
  }

  if (r.InputKind == "P") {
    ConvertTwoDigitCodes(r);
  } else if (r.InputKind == "F" || r.InputKind == "f") {
    // French DRG texts for this case and every later one of the run.
    work.Language = 'F';
  }
}

void WriteCaseFields(const TSPGRec& r, TextWriter& out) {
  // Every field is a text of the record written once with its "|": the record's size and one
  // byte per field bound the line. Written straight into the writer's buffer, as the line is
  // most of what a case costs to write.
  char* at = out.Room(sizeof(TSPGRec) + kFullLayoutFields);
  auto put = [&at](std::string_view field) {
    CopyBytes(at, field.data(), field.size());
    at += field.size();
    *at++ = '|';
  };
  // The empty entries after a code list's last code are its bars alone.
  auto put_bars = [&at](int n) {
    std::memset(at, '|', static_cast<std::size_t>(n));
    at += n;
  };
  ForEachHeadField(r, [&put](const auto& field) { put(field.view()); });
  const int diagnoses = FilledEntries(r.Diagnoses, 0, kFullLayoutDiagnoses);
  for (int i = 0; i < diagnoses; ++i) put(r.Diagnoses[i].view());
  put_bars(kFullLayoutDiagnoses - diagnoses);
  put(r.DiagnosisSystem.view());
  put(r.Procedures[0].view());
  put(r.ProcedureExtra.view());
  const int procedures = FilledEntries(r.Procedures, 1, kFullLayoutProcedures);
  for (int i = 1; i < procedures; ++i) put(r.Procedures[i].view());
  put_bars(kFullLayoutProcedures - procedures);
  put(r.ProcedureSystem.view());
  put(r.BirthWeight.view());
  put(r.MfField2.view());
  put(r.AuxFlag.view());
  for (const auto& extra : r.ExtraFields) put(extra.view());
  out.Wrote(at);
}

}  // namespace korval
