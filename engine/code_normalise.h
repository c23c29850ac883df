// Code normalisation: diagnosis and procedure codes lose their dots and, for grouper versions
// 1.9 and later, are mapped through dom.inx; the principal-diagnosis rule for Z codes.
#pragma once

#include <string>
#include <string_view>

#include "engine/korvalener.h"

namespace korval {

std::string NormaliseDiagnosis(const TKorvalener& run, std::string_view code);
std::string NormaliseProcedure(const TKorvalener& run, std::string_view code);
// Rearranges the case record's diagnoses so that a "Z470" or a "Z510"/"Z511"/"Z512" code becomes
// the principal diagnosis (grouper versions 1.9 and later only).
void ApplyZCodeRule(TKorvalener& run);

}  // namespace korval
