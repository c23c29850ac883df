// The record buffer of the grouper's records and the columns they are addressed by: one grouper
// input record while it is built, one grouper output record while it is read (layouts in
// doc/grouper-input.md and doc/grouper-output.md).
#pragma once

#include <array>
#include <cstddef>

namespace korval {

inline constexpr int kRecordBufferSize = 2048;
// One grouper input or output record, addressed by 1-based column: column c is byte c - 1.
using TRecordBuffer = std::array<char, kRecordBufferSize>;
// The bytes of a grouper output record.
inline constexpr std::size_t kGrouperRecordBytes = 1965;

// A fixed column range of a grouper record: 1-based start column and width.
struct Columns {
  int start;
  int width;
};

}  // namespace korval
