// The result writers: the full result line (case fields and result fields) and the short
// layouts of the single-case formats (layouts in doc/result-files.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text_file.h"
#include "engine/run_object.h"

namespace korval {

// Fields 197 to 217 of a full result line, each followed by "|", then the line end. Groups A
// and B are written only for the languages 'D' and 'F'.
void WriteResultFields(const TKorvalener& run, TextWriter& out);
// The short layouts: the long line for record 0, a short line for every other record (a
// negative record number included). The default layout adds a line with GrouperDrg after the
// long line when OutFormat is exactly "ordi".
void WriteDefaultLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);
void WriteMedstatDrgLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);
void WriteDrgPrfLayout(const TKorvalener& run, TextWriter& out, std::int32_t record);

// The outlier letter printed for an OutlierFlag: "I", "L", "H", "HH", or empty for any other
// value.
std::string_view OutlierLetter(std::string_view flag);

}  // namespace korval
