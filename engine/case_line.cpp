#include "engine/case_line.h"

namespace korval {

// Not built yet.
void ReadCaseLine(TKorvalener& run, std::string_view) { ResetCase(run); }
void WriteCaseFields(const TKorvalener&, TextWriter&) {}

}  // namespace korval
