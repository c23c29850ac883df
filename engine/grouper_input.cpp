#include "engine/grouper_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "common/job_threads.h"
#include "common/platform.h"
#include "common/progress.h"
#include "common/text_file.h"
#include "engine/case_line.h"
#include "engine/line_blocks.h"

namespace korval {

namespace {

// Lines of the case text and the grouper input records built from them.
struct GrouperInputBlock : LineBlock {
  std::vector<char> records;
  bool french = false;  // a line of the block switched the texts to French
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
  Say(run, "Createing GrouperInputFile...");
  LineReader in;
  if (!in.Open(run.CaseTextFileName)) {
    int error = errno;
    Say(run, "Can not open inputfile: ", run.InFileOption);
    throw OrderlyStop(
        1, CannotOpenReason(run, run.InFormat == "DRG" ? "the input file" : "the SPG input text",
                            run.CaseTextFileName, error));
  }
  TextWriter out;
  if (!out.Create(run.GrouperInputFileName, LinkRule::kReplace, Staging::kTemporary)) {
    int error = errno;
    Say(run, "Can not write GrouperInputFile: ", run.GrouperInputFileName);
    throw OrderlyStop(
        1, CannotOpenReason(run, "the grouper input file", run.GrouperInputFileName, error));
  }
  // Every line is a case, an empty one included (ReadLineBlock). The records are built in
  // blocks on the run's threads and written in the order of the lines; a line marked "F"
  // switches the run's texts to French, as when the lines are read one by one.
  const int threads = CaseThreads(run);
  const std::vector<std::unique_ptr<TKorvalener>> workers = WorkerCopies(run, threads);
  std::int64_t cases = 0;
  bool french = false;
  ProgressMeter progress("cases to the grouper", in.size());
  constexpr std::size_t kSize = kGrouperInputRecordSize;
  RunInOrder<GrouperInputBlock>(
      threads, BlocksInHand(threads),
      [&](GrouperInputBlock& b) {
        ReadLineBlock(in, cases + 1, b);
        cases += static_cast<std::int64_t>(b.count);
        progress.Update(cases, in.consumed());
        return b.last;
      },
      [&](GrouperInputBlock& b, int thread) {
        TKorvalener& w = *workers[static_cast<std::size_t>(thread)];
        w.Language = 'D';
        b.records.resize(b.count * kSize);
        for (std::size_t i = 0; i < b.count; ++i) {
          ClearRecordBuffer(w.RecordBuffer);
          ReadCaseLine(w, b.Line(i));
          BuildGrouperRecord(w.CaseRecord, w.RecordBuffer);
          std::memcpy(b.records.data() + i * kSize, w.RecordBuffer.data(), kSize);
        }
        b.french = w.Language == 'F';
      },
      [&](GrouperInputBlock& b) {
        for (std::size_t i = 0; i < b.count; ++i) {
          out.Write(std::string_view(b.records.data() + i * kSize, kSize));
        }
        french = french || b.french;
        if (b.read_error) std::rethrow_exception(b.read_error);
        if (b.after) std::rethrow_exception(b.after);
      });
  if (french) run.Language = 'F';
  progress.Finish();
  in.Close();
  out.Close();
  out.PutInPlace();
}

}  // namespace korval
