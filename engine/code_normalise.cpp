#include "engine/code_normalise.h"

#include <cstring>

#include "engine/def_lookup.h"

namespace korval {

namespace {

// A code with its dots removed. A code without dots (the usual case) is viewed in place; a
// dotted one is copied into a small buffer, or onto the heap when it is unusually long.
class DotlessCode {
 public:
  explicit DotlessCode(std::string_view code) {
    if (code.find('.') == std::string_view::npos) {
      view_ = code;
      return;
    }
    char* out = small_;
    if (code.size() > sizeof small_) {
      long_.resize(code.size());
      out = long_.data();
    }
    std::size_t n = 0;
    for (char c : code) {
      if (c != '.') out[n++] = c;
    }
    view_ = std::string_view(out, n);
  }
  DotlessCode(const DotlessCode&) = delete;
  DotlessCode& operator=(const DotlessCode&) = delete;

  std::string_view view() const { return view_; }

 private:
  char small_[64];
  std::string long_;
  std::string_view view_;
};

// The mapping of `code` in dom.inx column 2, or `code` itself when there is none. A code whose
// key would not fit an index key is not looked up: cutting the key could match another code.
// The result may view the lookup buffer: use it before the next lookup.
std::string_view Mapped(const CodeMaps& maps, std::string_view prefix, std::string_view code) {
  if (code.empty()) return code;
  std::size_t key_size = prefix.size() + code.size();
  if (key_size > static_cast<std::size_t>(kIndexKeyMax)) return code;
  char key[kIndexKeyMax];
  std::memcpy(key, prefix.data(), prefix.size());
  std::memcpy(key + prefix.size(), code.data(), code.size());
  std::string_view found = LookupColumn(maps.dom, std::string_view(key, key_size), kMapColumn, 'D');
  return found.empty() ? code : found;
}

// The normalised diagnosis; may view `dotless` or the lookup buffer.
std::string_view DiagnosisView(const CodeMaps& maps, const DotlessCode& dotless) {
  if (!maps.GrouperMinorAbove8) return dotless.view();
  return Mapped(maps, kDiagnosisMapPrefix, dotless.view());
}

// The normalised procedure; may view `dotless` or the lookup buffer.
std::string_view ProcedureView(const CodeMaps& maps, const DotlessCode& dotless) {
  if (!maps.GrouperMinorAbove8) return dotless.view();
  std::string_view result = dotless.view();
  if (maps.GrouperMinorAbove10) result = Mapped(maps, kProcedureMapPrefix, result);
  return result.substr(0, kShortProcedureLength);
}

bool IsZ470(const FixedText<12>& code) {
  return code.size() == 4 && code[0] == 'Z' && code.view() == "Z470";
}

bool IsZ51(const FixedText<12>& code) {
  return code.size() == 4 && code[0] == 'Z' && code[1] == '5' && code[2] == '1' && code[3] >= '0' &&
         code[3] <= '2';
}

// What a code's form depends on besides the code, for the memo: its kind and the grouper
// version's mappings (dom.inx is the run's, the same for every case).
unsigned MemoKey(const CodeMaps& maps, bool procedure) {
  return (procedure ? 1u : 0u) | (maps.GrouperMinorAbove8 ? 2u : 0u) |
         (maps.GrouperMinorAbove10 ? 4u : 0u);
}

// The rule looks at the principal diagnosis and the 50 entries after it.
constexpr int kZRuleLastEntry = 50;

}  // namespace

std::string NormaliseDiagnosis(const CodeMaps& maps, std::string_view code) {
  DotlessCode dotless(code);
  return std::string(DiagnosisView(maps, dotless));
}

void NormaliseDiagnosisInto(const CodeMaps& maps, std::string_view code, FixedText<12>& entry) {
  const unsigned how = MemoKey(maps, false);
  if (const FixedText<12>* known = maps.memo ? maps.memo->Find(how, code) : nullptr) {
    entry = *known;
    return;
  }
  DotlessCode dotless(code);
  entry = DiagnosisView(maps, dotless);
  if (maps.memo) maps.memo->Keep(how, code, entry);
}

void NormaliseProcedureInto(const CodeMaps& maps, std::string_view code, FixedText<12>& entry) {
  const unsigned how = MemoKey(maps, true);
  if (const FixedText<12>* known = maps.memo ? maps.memo->Find(how, code) : nullptr) {
    entry = *known;
    return;
  }
  DotlessCode dotless(code);
  entry = ProcedureView(maps, dotless);
  if (maps.memo) maps.memo->Keep(how, code, entry);
}

void ApplyZCodeRule(const CodeMaps& maps, TSPGRec& rec) {
  if (!maps.GrouperMinorAbove8) return;
  auto& dx = rec.Diagnoses;
  // A follow-up care code (Z47.0) takes the place of the principal diagnosis.
  for (int i = 1; i <= kZRuleLastEntry; ++i) {
    if (IsZ470(dx[i])) {
      dx[0] = dx[i];
      dx[i].clear();
    }
  }
  // A radio- or chemotherapy session code (Z51.0 to Z51.2) changes places with the principal
  // diagnosis; with several of them the last one ends up as principal.
  for (int i = 1; i <= kZRuleLastEntry; ++i) {
    if (IsZ51(dx[i])) std::swap(dx[0], dx[i]);
  }
}

}  // namespace korval
