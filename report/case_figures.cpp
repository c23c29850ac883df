/*
 * Turns one result record into a CaseFigures, with a decoder each for the full layout, the short
 * layout and the variant records of the short one. A decoder resets the figures, copies the fields
 * over, parses the numbers and derives the weight and the status from them. The status and weight
 * steps read members set earlier, so they must come after those. A value that cannot be read ends
 * in a ReportError that names its place, and the figures are then only partly filled.
 */
#include "report/case_figures.h"

#include <algorithm>

#include "common/byte_scan.h"
#include "common/korval_global.h"
#include "report/korval_report.h"

namespace korval {

namespace {

// The grouper's own first step, and the steps that name no group.
constexpr std::string_view kGrouperStep = "3M";
constexpr std::string_view kFinishStep = "FINAL-END";
// Only the part before the accented letter is compared, so the encoding of that letter does not
// matter.
constexpr std::string_view kSeverityStepStart = "Severit";  // "Severit\xE9" in code page 1252

// Where a value sits, for the error message: the field of its line and, inside a group, the
// sub-field's name.
struct Place {
  // A reference: a Place must not outlive the file name handed to the decoder.
  const std::string& file;
  std::int64_t line;
  int field;
  std::string_view name;
};

// Never returns, which is why the functions below may end in a call to it without returning a
// value.
[[noreturn]] void Fail(const Place& at, std::string_view reason) {
  throw ReportError(at.file, at.line, at.field, at.name, reason);
}

std::string Quoted(std::string_view text) {
  std::string q("'");
  q.append(text).append("'");
  return q;
}

// A decimal number; `empty_ok` lets an empty text through as "not given".
bool ReadDecimal(std::string_view text, const Place& at, bool empty_ok, double& value) {
  // False means "not given" and leaves `value` as it was; a text that does not parse throws
  // instead. Callers keep the result as their has_ flag.
  if (text.empty() && empty_ok) return false;
  if (!TryStrToFloat(text, value)) Fail(at, Quoted(text) + " is not a number");
  return true;
}

// Empty is accepted here without a switch, as "not given": the result is false and `value` is
// untouched. Other text must parse or the record is refused.
bool ReadWhole(std::string_view text, const Place& at, std::int32_t& value) {
  if (text.empty()) return false;
  if (!TryStrToInt(text, value)) Fail(at, Quoted(text) + " is not a whole number");
  return true;
}

// Splits `group` at "^" into `out`; an empty group leaves every sub-field empty. Any other count
// than out.size() means the fields have slipped: the line is not a result line.
template <std::size_t N>
void SplitGroup(std::string_view group, std::array<std::string_view, N>& out, const Place& at) {
  // The parts are views into `group`, so they are valid only as long as its text is.
  out.fill({});
  if (group.empty()) return;
  std::size_t n = 0, start = 0;
  // Counts on past N without storing, so that the message gives the true number. With N = 2,
  // "a^b^c" stores a and b, ends with n = 3 and fails as 3 sub-fields where the group holds 2.
  ForEachByte(group, kSubFieldSeparator, [&](std::size_t hat) {
    if (n < N) out[n] = group.substr(start, hat - start);
    ++n;
    start = hat + 1;
  });
  if (n < N) out[n] = group.substr(start);
  ++n;
  if (n != N) {
    Fail(at, std::to_string(n) + " sub-fields joined by '^' where the group holds " +
                 std::to_string(N));
  }
}

int OutlierClassOfFlag(std::string_view flag, const Place& at) {
  if (flag.empty()) return 0;
  if (flag.size() == 1 && flag[0] >= '1' && flag[0] <= '4') return flag[0] - '0';
  Fail(at, Quoted(flag) + " is not an outlier flag (1 to 4)");
}

// Yields the same class numbers as the flags 1 to 4, with 0 for empty, so outlier_class means the
// same whichever layout a record came in.
int OutlierClassOfLetter(std::string_view letter, const Place& at) {
  if (letter.empty()) return 0;
  if (letter == "I") return 1;
  if (letter == "L") return 2;
  if (letter == "H") return 3;
  if (letter == "HH") return 4;
  Fail(at, Quoted(letter) + " is not an outlier letter (I, L, H, HH)");
}

// Group B's second sub-field is catalogue column 14 when the texts are German and column 15 (the
// one-character attribute that field 212 repeats) for any other language; group A ends with
// column 14. A line whose two candidates agree tells nothing.
TextLanguage LanguageOf(const CaseFigures& f, std::string_view attribute15) {
  std::string_view b = f.group_b[kBDrgAttribute14Text];
  std::string_view column14 = f.group_a[kALongStayDayFactor];
  // An empty attribute 2, as an empty group B leaves it, gives no evidence either. Without the
  // equality test, a line where all three texts agree would pass for French, which is tried first.
  if (f.group_b[kBDrgAttribute2].empty() || column14 == attribute15) return TextLanguage::kUnknown;
  if (b == attribute15) return TextLanguage::kFrench;
  if (b == column14) return TextLanguage::kGerman;
  return TextLanguage::kUnknown;
}

// Needs final_drg and grouper_drg to be set. Not groupable is tested first and so wins even when
// the two differ; an empty grouper_drg cannot show a reassignment and counts as grouped.
void SetStatus(CaseFigures& f) {
  if (IsNotGroupable(f.final_drg)) {
    f.status = CaseStatus::kNotGroupable;
  } else if (!f.grouper_drg.empty() && f.grouper_drg != f.final_drg) {
    f.status = CaseStatus::kReassignedBySpg;
  } else {
    f.status = CaseStatus::kGrouped;
  }
}

// The effective weight, when given, takes the place of the cost weight. Number, text and place are
// all chosen by the same flag, so that they describe one field; both weights and the flag must be
// read before this call.
void SetWeight(CaseFigures& f, std::string_view effective_text, std::string_view cost_text,
               const Place& effective, const Place& cost) {
  f.weight = f.has_effective_weight ? f.effective_weight : f.cost_weight;
  f.weight_text = f.has_effective_weight ? effective_text : cost_text;
  const Place& at = f.has_effective_weight ? effective : cost;
  f.weight_place = FigurePlace{at.field, at.name};
  f.weight_exact = WeightUnitsOf(f.weight, f.weight_units);
}

// Text and place are stored even when the field is empty; has_mean_stay tells whether mean_stay
// holds a number.
void SetMeanStay(CaseFigures& f, std::string_view text, const Place& at) {
  f.has_mean_stay = ReadDecimal(text, at, true, f.mean_stay);
  f.mean_stay_text = text;
  f.mean_stay_place = FigurePlace{at.field, at.name};
}

void DecodeFull(const ResultRecord& r, const std::string& file, CaseFigures& f) {
  auto field = [&r](int number) { return r.Field(number); };
  // A sub-field's name, when given, replaces the name of the whole field in error messages.
  auto at = [&](int number, std::string_view name = {}) {
    return Place{file, r.line, number, name.empty() ? FullFieldName(number) : name};
  };
  // Clears what an earlier record may have left, as optional values below are written only when
  // present.
  f = CaseFigures();
  SplitGroup(field(kGroupAField), f.group_a, at(kGroupAField));
  SplitGroup(field(kGroupBField), f.group_b, at(kGroupBField));
  SplitGroup(field(kGroupCField), f.group_c, at(kGroupCField));
  std::string_view d = field(kGroupDField);
  if (!d.empty()) {
    // The last ';' ends the trace, so one inside it does no harm: "a;b;1^2" gives the trace "a;b"
    // and then "1" and "2". An empty field skips all this and leaves the three parts empty.
    std::size_t end = d.rfind(kGroupDTraceEnd);
    if (end == std::string_view::npos) Fail(at(kGroupDField), "no ';' after the SPG trace");
    f.group_d[0] = d.substr(0, end);
    std::array<std::string_view, 2> used;
    SplitGroup(d.substr(end + 1), used, at(kGroupDField, "DiagUsed^ProcUsed"));
    f.group_d[1] = used[0];
    f.group_d[2] = used[1];
  }

  f.final_drg = field(kFinalDrgField);
  f.grouper_drg = field(kGrouperDrgField);
  f.cost_weight_version = field(kCostWeightVersionField);
  f.program = field(kProgramNameField);
  f.program_version = field(kProgramVersionField);
  f.grouper_version = field(kGrouperVersionField);
  f.cost_weight_text = field(kCostWeightField);
  f.mdc = f.group_b[kBDrgAttribute2];
  f.mdc_text = f.group_b[kBMdcText];
  f.group_text = f.group_a[kADrgText];
  // Compares sub-fields of groups A and B, so both must be split by now.
  f.language = LanguageOf(f, field(kDrgAttribute15Field));

  // The cost weight is not optional: an empty text goes to the parser instead of passing as "not
  // given".
  ReadDecimal(field(kCostWeightField), at(kCostWeightField), false, f.cost_weight);
  f.has_effective_weight = ReadDecimal(field(kEffectiveCostWeightField),
                                       at(kEffectiveCostWeightField), true, f.effective_weight);
  SetWeight(f, field(kEffectiveCostWeightField), field(kCostWeightField),
            at(kEffectiveCostWeightField), at(kCostWeightField));
  f.outlier_class = OutlierClassOfFlag(field(kOutlierFlagField), at(kOutlierFlagField));
  f.has_stay = ReadWhole(field(kStayDaysField), at(kStayDaysField), f.stay_days);

  const int a = kGroupAField;
  SetMeanStay(f, f.group_a[kAMeanStay], at(a, GroupASubName(kAMeanStay)));
  bool low = ReadWhole(f.group_a[kALowTrimPoint], at(a, GroupASubName(kALowTrimPoint)), f.low_trim);
  bool high =
      ReadWhole(f.group_a[kAHighTrimPoint], at(a, GroupASubName(kAHighTrimPoint)), f.high_trim);
  bool high2 = ReadWhole(f.group_a[kASecondHighTrimPoint],
                         at(a, GroupASubName(kASecondHighTrimPoint)), f.second_high_trim);
  // The three reads are made separately and joined only here. Chained with &&, an empty first
  // point would keep a malformed second or third from being reported.
  f.has_trim_points = low && high && high2;

  SetStatus(f);
  // The trace is searched only for a reassigned case, so this has to follow SetStatus. Otherwise
  // the label and its kind keep their initial values.
  if (f.status == CaseStatus::kReassignedBySpg && !d.empty()) {
    f.spg_label_kind = SpgLabelOf(f.group_d[0], f.final_drg, f.spg_label);
  }
}

void DecodeShortCase(const ResultRecord& r, const std::string& file, CaseFigures& f) {
  auto field = [&r](int number) { return r.Field(number); };
  auto at = [&](int number) { return Place{file, r.line, number, ShortFieldName(number)}; };
  f = CaseFigures();
  f.final_drg = field(kShortFinalDrgField);
  // The grouper's code from the record's ordi line, when it has one, takes precedence over the
  // field in the line itself.
  f.grouper_drg = r.has_ordi_line ? r.ordi_grouper_drg : field(kShortGrouperDrgField);
  f.cost_weight_version = field(kShortCostWeightVersionField);
  f.grouper_version = field(kShortGrouperVersionField);
  f.cost_weight_text = field(kShortCostWeightField);
  f.group_text = field(kShortDrgText2Field);
  ReadDecimal(field(kShortCostWeightField), at(kShortCostWeightField), false, f.cost_weight);
  f.has_effective_weight =
      ReadDecimal(field(kShortEffectiveCostWeightField), at(kShortEffectiveCostWeightField), true,
                  f.effective_weight);
  SetWeight(f, field(kShortEffectiveCostWeightField), field(kShortCostWeightField),
            at(kShortEffectiveCostWeightField), at(kShortCostWeightField));
  f.outlier_class =
      OutlierClassOfLetter(field(kShortOutlierLetterField), at(kShortOutlierLetterField));
  f.has_stay = ReadWhole(field(kShortStayDaysField), at(kShortStayDaysField), f.stay_days);
  SetMeanStay(f, field(kShortMeanStayField), at(kShortMeanStayField));
  bool low = ReadWhole(field(kShortLowTrimPointField), at(kShortLowTrimPointField), f.low_trim);
  bool high = ReadWhole(field(kShortHighTrimPointField), at(kShortHighTrimPointField), f.high_trim);
  bool high2 = ReadWhole(field(kShortSecondHighTrimPointField), at(kShortSecondHighTrimPointField),
                         f.second_high_trim);
  f.has_trim_points = low && high && high2;
  SetStatus(f);
}

void DecodeVariant(const ResultRecord& r, const std::string& file, CaseFigures& f) {
  auto at = [&](int number, std::string_view name) { return Place{file, r.line, number, name}; };
  f = CaseFigures();
  f.final_drg = r.Field(kVariantFinalDrgField);
  f.grouper_drg = r.Field(kVariantGrouperDrgField);
  f.outlier_class = OutlierClassOfLetter(r.Field(kVariantOutlierLetterField),
                                         at(kVariantOutlierLetterField, "OutlierLetter"));
  std::string_view effective = r.Field(kVariantEffectiveCostWeightField);
  f.has_effective_weight =
      ReadDecimal(effective, at(kVariantEffectiveCostWeightField, "EffectiveCostWeight"), true,
                  f.effective_weight);
  const Place place = at(kVariantEffectiveCostWeightField, "EffectiveCostWeight");
  // These records supply no cost weight here. Without an effective weight, `weight` is therefore
  // the initial cost_weight with an empty text, and both places name the same field.
  SetWeight(f, effective, {}, place, place);
  SetStatus(f);
}

}  // namespace

// Looks for the step of the trace that gave the final code. Steps are "name:code" joined by '^':
// for "3M:A^X:B^FINAL-END:B" and final code B, the first has another code, X matches and the
// finishing step is passed over, so the label is X. A trace without any ':' is a stored code; one
// with ':' but no fitting step is unreadable. `label` is a view into the trace, empty unless the
// kind is kLabel.
SpgLabelKind SpgLabelOf(std::string_view trace, std::string_view final_drg,
                        std::string_view& label) {
  label = {};
  if (trace.find(':') == std::string_view::npos) return SpgLabelKind::kStoredCode;
  SpgLabelKind kind = SpgLabelKind::kUnreadable;
  while (!trace.empty()) {
    std::size_t hat = trace.find(kSubFieldSeparator);
    std::string_view step = trace.substr(0, hat);
    // The last step has no '^' after it; dropping the whole rest then ends the loop.
    trace.remove_prefix(hat == std::string_view::npos ? trace.size() : hat + 1);
    std::size_t colon = step.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = step.substr(0, colon);
    if (step.substr(colon + 1) != final_drg || name == kGrouperStep ||
        name.ends_with(kFinishStep) || name.starts_with(kSeverityStepStart)) {
      continue;
    }
    // The search goes on after a match, so the last fitting step wins.
    label = name;
    kind = SpgLabelKind::kLabel;
  }
  return kind;
}

std::string_view SpgLabelWord(SpgLabelKind kind, std::string_view label) {
  switch (kind) {
    case SpgLabelKind::kLabel:
      return label;
    case SpgLabelKind::kStoredCode:
      return "(stored code)";
    case SpgLabelKind::kUnreadable:
      return "(unreadable)";
    // No label was looked for, so the word is empty, unlike the bracketed words for a trace that
    // gave none.
    case SpgLabelKind::kNone:
      break;
  }
  return {};
}

void DecodeRecord(const ResultRecord& record, ResultLayout layout, const std::string& file,
                  CaseFigures& figures) {
  if (layout == ResultLayout::kFull) {
    DecodeFull(record, file, figures);
  } else if (record.variant) {
    // The variant flag counts only outside the full layout, which is tested first.
    DecodeVariant(record, file, figures);
  } else {
    DecodeShortCase(record, file, figures);
  }
}

}  // namespace korval
