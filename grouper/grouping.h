// Grouping one record: the stand-in grouper reads a 1625-byte grouper input record and fills a
// 1965-byte grouper output record (layouts in doc/grouper-input.md and doc/grouper-output.md).
#pragma once

#include <cstddef>
#include <cstdint>

#include "grouper/grouper_dictionary.h"

namespace korval {

// A fixed column range of a grouper record: 1-based start column and width.
struct GrouperField {
  int start;
  int width;
  constexpr std::size_t offset() const { return static_cast<std::size_t>(start - 1); }
};

inline constexpr std::size_t kTabInputRecordSize = 1625;
inline constexpr std::size_t kTabOutputRecordSize = 1965;

// Input record.
inline constexpr GrouperField kInAdmissionDate{62, 10};  // DD/MM/YYYY
inline constexpr GrouperField kInBirthDate{86, 10};      // DD/MM/YYYY
inline constexpr GrouperField kInAge{96, 3};
inline constexpr GrouperField kInSex{102, 1};
inline constexpr GrouperField kInWeight{105, 4};
inline constexpr GrouperField kInDiagnoses{124, 500};  // 50 codes of 10 columns
inline constexpr GrouperField kInProcedures{624, 1000};  // 100 codes of 10 columns
inline constexpr GrouperField kInLineEnd{1624, 2};       // CR LF
inline constexpr int kInDiagnosisCount = 50;
inline constexpr int kInProcedureCount = 100;
inline constexpr int kCodeWidth = 10;

// Output record: the input's columns 1 to 1623 repeated, the DRG and the level digits.
inline constexpr GrouperField kOutInputCopy{1, 1623};
inline constexpr GrouperField kOutDrg{1629, 3};
inline constexpr GrouperField kOutDiagnosisLevels{1654, 49};
inline constexpr GrouperField kOutProcedureLevels{1703, 100};

// What the grouper found in one record; the values that the rules read.
struct GroupedCase {
  CodeKey diagnoses[kInDiagnosisCount];
  CodeKey procedures[kInProcedureCount];
  std::uint8_t diagnosis_levels[kInDiagnosisCount];
  std::uint8_t procedure_levels[kInProcedureCount];
  int last_diagnosis = -1;  // index of the last position holding a code, -1 when none
  int last_procedure = -1;
  char sex = ' ';
  std::int32_t age = -1;     // -1: unknown
  std::int32_t weight = -1;  // -1: unknown
  std::int32_t max_diagnosis_level = 0;  // secondary diagnoses only
  std::int32_t max_procedure_level = 0;
  std::int32_t procedure_count = 0;      // procedures with a level above 0
};

// Reads the codes, levels and case values of `record` (kTabInputRecordSize bytes) into `out`.
void ReadGrouperCase(const GrouperDictionary& dict, const char* record, GroupedCase& out);

// The DRG of the first rule that holds, else the default DRG.
const std::array<char, 3>& ChooseDrg(const GrouperDictionary& dict, const GroupedCase& c);

// Groups `in` (kTabInputRecordSize bytes) into `out` (kTabOutputRecordSize bytes).
// `work` is scratch space reused across records, so that grouping allocates nothing.
void GroupRecord(const GrouperDictionary& dict, const char* in, char* out, GroupedCase& work);

}  // namespace korval
