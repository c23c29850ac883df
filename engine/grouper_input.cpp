#include "engine/grouper_input.h"

namespace korval {

// Not built yet.
void ClearRecordBuffer(TKorvalener&) {}
void WriteColumns(TKorvalener&, std::string_view, int, int) {}
void BuildGrouperRecord(TKorvalener&) {}
void WriteGrouperInput(TKorvalener&) {}

}  // namespace korval
