#include "engine/grouper_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "engine/block_reader.h"
#include "engine/case_line.h"
#include "engine/line_blocks.h"

namespace korval {

namespace {

// Lines of the case text and the grouper input records built from them.
struct GrouperInputBlock : LineBlock {
  std::vector<char> records;
  bool french = false;  // a line of the block switched the texts to French

  std::string_view Record(std::size_t i) const {
    return {records.data() + i * kGrouperInputRecordSize, kGrouperInputRecordSize};
  }
};

// The case record's 51st diagnosis (entry 50) is put too, in the columns of the principal
// procedure, which then overwrites it: the grouper sees 50 diagnoses.
constexpr int kDiagnosesPut = 51;
constexpr std::string_view kYearOnlyBirthDate = "0000";

// Puts a YYYYMMDD... date as DD/MM/YYYY. Hour and minute are dropped; parts beyond the end of a
// short text are left out, so an empty date gives "//".
void PutDate(TRecordBuffer& buffer, std::string_view date, Columns cols) {
  char text[10];
  std::size_t n = 0;
  auto part = [&](std::size_t from, std::size_t length) {
    if (from >= date.size()) return;
    std::string_view p = date.substr(from, length);
    std::memcpy(text + n, p.data(), p.size());
    n += p.size();
  };
  part(6, 2);
  text[n++] = '/';
  part(4, 2);
  text[n++] = '/';
  part(0, 4);
  WriteColumns(buffer, std::string_view(text, n), cols);
}

// Only the birth year is known when month and day are "0000"; the grouper then takes the age.
bool BirthYearOnly(std::string_view birth_date) {
  return birth_date.size() >= 8 && birth_date.substr(4, 4) == kYearOnlyBirthDate;
}

// The grouper input records of the block's lines, each read into the case record of `work` and
// built in a record buffer of the thread's own; whether a line switched the texts to French.
void BuildGrouperRecords(const RunSettings& settings, GrouperInputBlock& b, CaseWork& work) {
  TRecordBuffer buffer;
  work.Language = 'D';
  b.records.resize(b.count * kGrouperInputRecordSize);
  for (std::size_t i = 0; i < b.count; ++i) {
    ClearRecordBuffer(buffer);
    ReadCaseLine(settings, b.Line(i), work);
    BuildGrouperRecord(work.CaseRecord, buffer);
    std::memcpy(b.records.data() + i * kGrouperInputRecordSize, buffer.data(),
                kGrouperInputRecordSize);
  }
  b.french = work.Language == 'F';
}

}  // namespace

void ClearRecordBuffer(TRecordBuffer& buffer) {
  buffer.fill(' ');
  buffer[kGrouperInputCrColumn - 1] = '\r';
  buffer[kGrouperInputLfColumn - 1] = '\n';
}

void WriteColumns(TRecordBuffer& buffer, std::string_view text, int first, int width) {
  if (first < 1 || width <= 0 || first > kRecordBufferSize) return;
  width = std::min(width, kRecordBufferSize - first + 1);
  std::size_t w = static_cast<std::size_t>(width);
  std::size_t n = std::min(text.size(), w);
  char* to = buffer.data() + first - 1;
  std::memcpy(to, text.data(), n);
  std::memset(to + n, ' ', w - n);
}

void BuildGrouperRecord(TSPGRec& r, TRecordBuffer& buffer) {
  ClearRecordBuffer(buffer);
  // The buffer is freshly blank, so an empty code need not be put, with one exception: the
  // principal procedure is always put, as it overwrites the 51st diagnosis.
  for (int i = 0; i < kDiagnosesPut; ++i) {
    if (!r.Diagnoses[i].empty()) WriteColumns(buffer, r.Diagnoses[i], GriDiagnosis(i));
  }
  WriteColumns(buffer, r.Procedures[0], GriProcedure(0));
  for (int i = 1; i < kGriProcedures; ++i) {
    if (!r.Procedures[i].empty()) WriteColumns(buffer, r.Procedures[i], GriProcedure(i));
  }
  PutDate(buffer, r.DischargeDate, kGriDischargeDate);
  if (BirthYearOnly(r.BirthDate)) {
    WriteColumns(buffer, r.Age, kGriAge);
  } else {
    PutDate(buffer, r.BirthDate, kGriBirthDate);
  }
  PutDate(buffer, r.AdmissionDate, kGriAdmissionDate);
  WriteColumns(buffer, r.Sex, kGriSex);
  r.BirthWeight.ZeroPadLeft(kBirthWeightDigits);
  WriteColumns(buffer, r.BirthWeight, kGriBirthWeight);
  WriteColumns(buffer, r.AdmissionType, kGriAdmissionType);
  WriteColumns(buffer, r.DischargeDecision, kGriDischargeDecision);
  WriteColumns(buffer, r.DischargeDestination, kGriDischargeDestination);
  WriteColumns(buffer, r.DischargeTreatment, kGriDischargeTreatment);
  WriteColumns(buffer, r.MbField6, kGriMbField6);
}

void WriteGrouperInput(TKorvalener& run) {
  const RunSettings& s = run.Settings;
  Say(run, "Createing GrouperInputFile...");
  LineReader in;
  if (!in.Open(s.CaseTextFileName)) {
    int error = errno;
    Say(run, "Can not open inputfile: ", s.InFileOption);
    throw OrderlyStop(
        1, CannotOpenReason(
               s, s.InFormat == InputFormat::kDrg ? "the input file" : "the SPG input text",
               s.CaseTextFileName, error));
  }
  TextWriter out;
  if (!out.Create(s.GrouperInputFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write GrouperInputFile: ", s.GrouperInputFileName);
    throw OrderlyStop(1,
                      CannotOpenReason(s, "the grouper input file", s.GrouperInputFileName, error));
  }
  // Every line is a case, an empty one included (ReadLineBlock). The records are built in
  // blocks on the run's threads and written in the order of the lines; a line marked "F"
  // switches the run's texts to French, as when the lines are read one by one.
  bool french = false;
  BlockReader blocks(run, in, "cases to the grouper");
  blocks.Run<GrouperInputBlock>(
      [&](GrouperInputBlock& b) {
        blocks.ReadLines(b);
        return b.last;
      },
      [&](GrouperInputBlock& b, CaseWorker& w) { BuildGrouperRecords(s, b, w.work); },
      [&](GrouperInputBlock& b) {
        for (std::size_t i = 0; i < b.count; ++i) out.Write(b.Record(i));
        french = french || b.french;
      });
  if (french) run.Case.Language = 'F';
  in.Close();
  out.Close();
  out.PutInPlace();
}

}  // namespace korval
