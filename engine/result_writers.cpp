#include "engine/result_writers.h"

namespace korval {

// Not built yet.
void WriteResultFields(const TKorvalener&, TextWriter&) {}
void WriteDefaultLayout(const TKorvalener&, TextWriter&, std::int32_t) {}
void WriteMedstatDrgLayout(const TKorvalener&, TextWriter&, std::int32_t) {}
void WriteDrgPrfLayout(const TKorvalener&, TextWriter&, std::int32_t) {}

}  // namespace korval
