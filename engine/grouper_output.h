// The grouper output record (1965 bytes in the record buffer) and the case values the SPG rules
// decide on: the DRG and its attributes, the levels, the used-code flags, the stays, the age.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_object.h"

namespace korval {

inline constexpr int kGrouperOutputRecordSize = 1965;
inline constexpr Columns kGrouperDrg{1629, 3};
inline constexpr Columns kGrouperDiagLevels{1654, 49};
inline constexpr Columns kGrouperProcLevels{1703, 100};

// The characters of the given columns whose byte value is above 32 (blanks and control
// characters dropped).
std::string ReadColumns(const TKorvalener& run, int start, int length);
void ReadGrouperDrg(TKorvalener& run);
void ReadGrouperLevels(TKorvalener& run);
void ResetUsedFlags(TKorvalener& run);
void ComputeStay(TKorvalener& run);
// Fills the DRG-table fields of the case record from the row of FinalDrg (`use_final`) or of
// GrouperDrg.
void FillDrgAttributes(TKorvalener& run, bool use_final);
// Whole years from `birth` to `reference` (YYYYMMDD...); 0 when a date cannot be read.
std::int32_t AgeInYears(std::string_view birth, std::string_view reference);

}  // namespace korval
