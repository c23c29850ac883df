// The result writers: the full result line (case fields and result fields) and the short
// layouts of the single-case formats (layouts in doc/result-files.md).
#pragma once

#include <cstdint>

#include "common/text_file.h"
#include "engine/korvalener.h"

namespace korval {

// Fields 197 to 217 of a full result line, each followed by "|", then the line end.
void WriteResultFields(const TKorvalener& run, TextWriter& out);
// The short layouts: the long line for record 0, a short line for every other record.
void WriteDefaultLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);
void WriteMedstatDrgLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);
void WriteDrgPrfLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);

}  // namespace korval
