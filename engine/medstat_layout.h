// The MEDSTAT record layout as the engine reads it (doc/medstat.md): how many code fields each
// record type holds and where. The reader and the synthetic file generator both follow it.
#pragma once

namespace korval {

// An "MB" record holds 10 diagnosis and procedure fields in the short layout, 30 in the long one.
inline constexpr int kShortMbCodes = 10;
inline constexpr int kLongMbCodes = 30;
// A first "MB" line with exactly this many "|" marks the long layout; with any other count the
// short one applies.
inline constexpr int kLongMbSeparators = 90;
// Only this many lines from the start of the file are looked at for the first "MB" line.
inline constexpr int kLayoutProbeLines = 5;

// An "MD" record carries the principal diagnosis and 50 more, the principal procedure and 99
// more; every code field is followed by fields the engine does not read.
inline constexpr int kMdDiagnoses = 51;
inline constexpr int kMdProcedures = 100;
inline constexpr int kMdSkippedAfterDiagnosis = 2;
inline constexpr int kMdSkippedAfterProcedure = 4;

// Field 7 of an "MN" record is the birth weight in grams.
inline constexpr int kMnWeightField = 7;

}  // namespace korval
