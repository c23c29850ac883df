// The result writers: the full result line (case fields and result fields) and the short
// layouts of the single-case formats (layouts in doc/result-files.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text_file.h"
#include "engine/spg_record.h"

namespace korval {

// Fields 197 to 217 of a full result line, each followed by "|", then the line end. Groups A
// and B are written only for the languages 'D' and 'F'.
void WriteResultFields(const TSPGRec& rec, char language, TextWriter& out);

// The short layouts of the single-case formats, chosen by "-outformat".
enum class ShortLayout {
  kDefault,     // any other value, or none
  kOrdi,        // "ordi": the default layout and a line with GrouperDrg after the long line
  kMedstatDrg,  // "MEDSTATDRG" and "MEDSTATDRG17"
  kDrgPrf,      // "DRGPRF"
};
ShortLayout ChooseShortLayout(std::string_view out_format);

// The run's versions, which the long line carries besides the case record.
struct ShortLineVersions {
  std::string_view cost_weight;
  std::string_view grouper;
  std::string_view extra;
};

// The long line for record 0, a short line for every other record (a negative record number
// included).
void WriteShortLayout(ShortLayout layout, const TSPGRec& rec, const ShortLineVersions& versions,
                      std::int32_t record, TextWriter& out);

// The outlier letter printed for an OutlierFlag: "I", "L", "H", "HH", or empty for any other
// value.
std::string_view OutlierLetter(std::string_view flag);

}  // namespace korval
