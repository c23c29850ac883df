// Code normalisation: diagnosis and procedure codes lose their dots and, for grouper versions
// 1.9 and later, are mapped through dom.inx; the principal-diagnosis rule for Z codes.
//
// Mapping keys are "cw6.0_YICD_" + code (diagnoses, from grouper 1.9 on) and "cw6.0_YCHOP_" +
// code (procedures, from grouper 1.11 on), read in column 2. The prefix is fixed: it does not
// follow the run's cost-weight version. A code whose key would be longer than an index key
// (31 bytes) is never looked up and keeps its dotless form.
#pragma once

#include <string>
#include <string_view>

#include "common/fixed_text.h"
#include "engine/case_work.h"
#include "engine/run_settings.h"

namespace korval {

inline constexpr std::string_view kDiagnosisMapPrefix = "cw6.0_YICD_";
inline constexpr std::string_view kProcedureMapPrefix = "cw6.0_YCHOP_";
inline constexpr int kMapColumn = 2;
// With grouper 1.9 and later a procedure code keeps at most this many characters.
inline constexpr std::size_t kShortProcedureLength = 4;

// What code normalisation depends on: the mappings in dom.inx and the code mappings of the
// grouper version in force (VersionSet); and where the forms already found are kept (none:
// every code is normalised afresh).
struct CodeMaps {
  IndexHandle dom = 0;
  bool GrouperMinorAbove8 = false;   // grouper 1.9 on: map diagnoses, cut procedures, Z-code rule
  bool GrouperMinorAbove10 = false;  // grouper 1.11 on: map procedures
  CodeMemo* memo = nullptr;
};
// The code maps of the case in `work`: dom.inx of the run, the grouper version of the case, the
// codes its thread has met.
inline CodeMaps CodeMapsOf(const RunSettings& settings, CaseWork& work) {
  return {settings.DomIndex, work.Versions.GrouperMinorAbove8, work.Versions.GrouperMinorAbove10,
          &work.Codes};
}

// The code without dots; from grouper 1.9 on a non-empty code is replaced by its mapping when
// dom.inx holds one.
std::string NormaliseDiagnosis(const CodeMaps& maps, std::string_view code);

// The normalisations stored straight into a code-list entry (cut to its 12 characters) without
// building a string on the heap: the readers' hot path. A procedure code loses its dots; from
// grouper 1.11 on a non-empty code is replaced by its mapping when dom.inx holds one; from 1.9 on
// the result is cut to 4 characters. A code met before on the thread (`maps.memo`) takes the
// form found then.
// Inline for the empty entries, which are most entries of a case: nothing to strip or look up.
void NormaliseDiagnosisInto(const CodeMaps& maps, std::string_view code, FixedText<12>& entry);
void NormaliseProcedureInto(const CodeMaps& maps, std::string_view code, FixedText<12>& entry);
inline void StoreNormalisedDiagnosis(const CodeMaps& maps, std::string_view code,
                                     FixedText<12>& entry) {
  if (code.empty()) {
    entry.clear();
  } else {
    NormaliseDiagnosisInto(maps, code, entry);
  }
}
inline void StoreNormalisedProcedure(const CodeMaps& maps, std::string_view code,
                                     FixedText<12>& entry) {
  if (code.empty()) {
    entry.clear();
  } else {
    NormaliseProcedureInto(maps, code, entry);
  }
}

// Rearranges the case record's diagnoses so that a "Z470" or a "Z510"/"Z511"/"Z512" code becomes
// the principal diagnosis (grouper versions 1.9 and later only). A "Z470" among entries 1 to 50
// replaces the principal diagnosis (which is dropped) and leaves its entry empty; then each
// "Z510", "Z511" or "Z512" among entries 1 to 50, in order, changes places with entry 0.
void ApplyZCodeRule(const CodeMaps& maps, TSPGRec& rec);

}  // namespace korval
