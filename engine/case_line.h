// The SPG input text: one case per line, "|" behind every field, two layouts chosen by the tag
// in field 1 (layout in doc/case-text.md).
#pragma once

#include <string_view>

#include "common/text_file.h"
#include "engine/korvalener.h"

namespace korval {

// Resets the case record and fills it from one line (without its line end); may switch the
// run's Language to 'F'. Never fails.
void ReadCaseLine(TKorvalener& run, std::string_view line);
// Writes the case record as the 196 fields of the full layout, each followed by "|", and no
// line end.
void WriteCaseFields(const TKorvalener& run, TextWriter& out);

}  // namespace korval
