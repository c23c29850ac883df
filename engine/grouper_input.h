// The grouper input file: fixed-column records of 1625 bytes built in the run's record buffer
// from the case record (layout in doc/grouper-input.md).
#pragma once

#include <string_view>

#include "engine/run_object.h"

namespace korval {

// One grouper input record: 1623 columns of text, then CR and LF.
inline constexpr int kGrouperInputRecordSize = 1625;
inline constexpr int kGrouperInputCrColumn = 1624;
inline constexpr int kGrouperInputLfColumn = 1625;

// Columns of the grouper input record; every other column of 1 to 1623 is a blank.
inline constexpr Columns kGriAdmissionDate{62, 10};  // DD/MM/YYYY
inline constexpr Columns kGriDischargeDate{72, 10};  // DD/MM/YYYY
inline constexpr Columns kGriBirthDate{86, 10};  // DD/MM/YYYY, blank when only the year is known
inline constexpr Columns kGriAge{96, 3};         // only when only the birth year is known
inline constexpr Columns kGriSex{102, 1};
inline constexpr Columns kGriBirthWeight{105, 4};  // grams, zero-padded to 4 digits
inline constexpr Columns kGriAdmissionType{109, 1};
inline constexpr Columns kGriDischargeDecision{110, 1};
inline constexpr Columns kGriDischargeDestination{111, 1};
inline constexpr Columns kGriDischargeTreatment{112, 1};
inline constexpr Columns kGriMbField6{113, 1};
// Diagnosis i in columns 124 + 10i to 133 + 10i (i from 0 to 49), procedure i in 624 + 10i to
// 633 + 10i (i from 0 to 99).
inline constexpr Columns kGriFirstDiagnosis{124, 10};
inline constexpr Columns kGriFirstProcedure{624, 10};
inline constexpr int kGriDiagnoses = 50;
inline constexpr int kGriProcedures = 100;

// The columns of diagnosis or procedure position `i`.
constexpr Columns GriDiagnosis(int i) {
  return {kGriFirstDiagnosis.start + kGriFirstDiagnosis.width * i, kGriFirstDiagnosis.width};
}
constexpr Columns GriProcedure(int i) {
  return {kGriFirstProcedure.start + kGriFirstProcedure.width * i, kGriFirstProcedure.width};
}

// All 2048 columns become blanks, then column 1624 CR and column 1625 LF.
void ClearRecordBuffer(TRecordBuffer& buffer);
// Pads `text` with blanks to at least `width` and stores its first `width` characters from
// 1-based column `first` on. Columns outside the buffer are never written.
void WriteColumns(TRecordBuffer& buffer, std::string_view text, int first, int width);
inline void WriteColumns(TRecordBuffer& buffer, std::string_view text, Columns cols) {
  WriteColumns(buffer, text, cols.start, cols.width);
}
// Clears the buffer and puts the case record's values into the grouper input columns. Leaves
// the case record's BirthWeight zero-padded to 4 characters.
void BuildGrouperRecord(TSPGRec& rec, TRecordBuffer& buffer);
// Reads the SPG input text (CaseTextFileName) and writes the grouper input file
// (GrouperInputFileName), one record per line; an empty text gives one record, and so does a
// last empty line. Throws OrderlyStop(1) after its message when the text cannot be opened or
// the file not created; a read or write error later throws FileError.
void WriteGrouperInput(TKorvalener& run);

}  // namespace korval
