#include "engine/completion.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/korval_global.h"
#include "engine/drg_row.h"

namespace korval {

namespace {

using Rule = CostWeightRule;

// A figure of the final group's row that does not convert: names the field and the row key, so
// that the result loop can say which table row to correct.
[[noreturn]] void FigureFails(std::string_view row_key, std::string_view value,
                              std::string_view field) {
  std::string what(field);
  what.append(" of DRG table row ").append(row_key);
  throw ConvertError(value, what);
}

double ReadReal(std::string_view row_key, std::string_view text, std::string_view field) {
  double v = 0;
  if (!TryStrToFloat(text, v)) FigureFails(row_key, text, field);
  return v;
}

std::int32_t ReadWhole(std::string_view row_key, std::string_view text, std::string_view field) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) FigureFails(row_key, text, field);
  return v;
}

// a - b formed as a 32-bit integer; false when it leaves the 32-bit range (the integer overflow
// that counts as an arithmetic failure of the rule).
bool Difference(std::int32_t a, std::int32_t b, std::int32_t& out) {
  std::int64_t d = std::int64_t{a} - std::int64_t{b};
  if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(d);
  return true;
}

// The figures of one row and the stay, as the rules read them.
struct Figures {
  double cw = 0;   // cost weight
  double ms = 0;   // mean stay
  double f13 = 0;  // high outlier factor ("6.0")
  double f14 = 0;  // long-stay day factor ("6.0")
  std::int32_t los = 0;
  std::int32_t ltp = 0;
  std::int32_t htp = 0;
  std::int32_t htp2 = 0;
};

// The weight of one day of stay, CW / MS in extended precision; false for a mean stay of 0.
bool DayWeight(const Figures& f, long double& d) {
  if (f.ms == 0) return false;
  d = static_cast<long double>(f.cw) / static_cast<long double>(f.ms);
  return true;
}

// The high-outlier part of versions 4.1 to 6.0: D * d * (factor - d / HTP) for d days beyond the
// high trim point; false for an HTP of 0.
bool HighOutlierPart(long double day_weight, std::int32_t days, std::int32_t htp,
                     long double factor, long double& part) {
  if (htp == 0) return false;
  long double d = days;
  part = day_weight * d * (factor - d / static_cast<long double>(htp));
  return true;
}

// Sets the outlier flag and computes E by the rule; the flag is set before E is computed, so it
// stays when the computation fails. Returns false on an arithmetic failure.
bool ApplyRule(Rule rule, const Figures& f, FixedText<1>& flag, double& e) {
  long double day_weight = 0;
  long double result = f.cw;
  std::int32_t days = 0;
  if (rule == Rule::kV31) {
    if (f.los < f.ltp) {
      flag = "2";
      if (!Difference(f.ltp, f.los, days) || !DayWeight(f, day_weight)) return false;
      result = f.cw - day_weight * days * 0.7L;
    } else if (f.los > f.htp) {
      flag = "3";
      if (!Difference(f.los, f.htp, days) || !DayWeight(f, day_weight)) return false;
      result = f.cw + day_weight * days * 0.7L;
    }
  } else {
    const bool v60 = rule == Rule::kV60;
    const long double high_factor = v60 ? static_cast<long double>(f.f13) : 2.43L;
    const long double long_factor = v60 ? static_cast<long double>(f.f14) : 0.7L;
    long double part = 0;
    if (f.los < f.ltp) {
      flag = "2";
      if (!DayWeight(f, day_weight)) return false;
      result = day_weight * f.los * 2;
      // Short stays under "6.0" never weigh more than three quarters of the cost weight.
      if (v60 && result > f.cw * 0.75L) result = f.cw * 0.75L;
    } else if (f.los > f.htp && f.los <= f.htp2) {
      flag = "3";
      if (!Difference(f.los, f.htp, days) || !DayWeight(f, day_weight) ||
          !HighOutlierPart(day_weight, days, f.htp, high_factor, part))
        return false;
      result = f.cw + part;
    } else if (f.los > f.htp2) {
      // Also reached with LOS <= HTP when the second high trim point lies below the first.
      flag = "4";
      std::int32_t beyond = 0;
      if (!Difference(f.htp2, f.htp, days) || !Difference(f.los, f.htp2, beyond) ||
          !DayWeight(f, day_weight) || !HighOutlierPart(day_weight, days, f.htp, high_factor, part))
        return false;
      result = f.cw + part + day_weight * beyond * long_factor;
    }
  }
  e = static_cast<double>(result);  // E is held as a double before rounding and writing
  if (!std::isfinite(e)) return false;
  if (rule == Rule::kV51 || rule == Rule::kV60) {
    e = RoundToThreeDecimals(e);
    if (!std::isfinite(e)) return false;
  }
  return true;
}

}  // namespace

double RoundToThreeDecimals(double e) {
  double t = e * 1000;
  if (t - std::trunc(t) >= 0.5) t = t + 1;
  return std::trunc(t) / 1000;
}

std::string FormatCostWeight(double e, int decimals) {
  std::string text = FormatFixed(e, decimals);
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);  // -0.0004 is written 0.000, not -0.000
  }
  return text;
}

void SetOneDayStay(TSPGRec& rec, std::int32_t& stay_days, std::int32_t& gross_stay_days) {
  if (rec.FinalDrg == "901" || rec.FinalDrg == "907" || rec.FinalDrg == "920" ||
      rec.FinalDrg == "921") {
    rec.StayDaysText = "1";
    rec.GrossStayDaysText = "1";
    stay_days = 1;
    gross_stay_days = 1;
  }
}

void CompleteResult(const RunSettings& settings, CaseWork& work) {
  TSPGRec& rec = work.CaseRecord;
  SetOneDayStay(rec, work.StayDays, work.GrossStayDays);
  std::string key;
  DrgRowKey(key, work.Versions.CostWeightVersion, rec.FinalDrg);
  FillDrgAttributes(settings.DrgIndex, key, work.Language, rec);
  ApplyCostWeightRule(work.Versions.Rules.cost_weight, key, work.StayDays, rec);
}

void ApplyCostWeightRule(CostWeightRule rule, std::string_view row_key, std::int32_t stay_days,
                         TSPGRec& rec) {
  Figures f;
  if (rec.CostWeight.empty()) rec.CostWeight = "0";
  f.cw = ReadReal(row_key, rec.CostWeight, "CostWeight");
  if (rec.MeanStay().empty()) rec.MeanStay() = "0";
  f.ms = ReadReal(row_key, rec.MeanStay(), "MeanStay");
  if (!rec.HighOutlierFactor().empty())
    f.f13 = ReadReal(row_key, rec.HighOutlierFactor(), "HighOutlierFactor");
  if (!rec.LongStayDayFactor().empty())
    f.f14 = ReadReal(row_key, rec.LongStayDayFactor(), "LongStayDayFactor");

  rec.OutlierFlag = "1";
  // A row without trim points has no outlier rule; EffectiveCostWeight keeps what it held.
  if (rec.LowTrimPoint().empty()) return;

  f.ltp = ReadWhole(row_key, rec.LowTrimPoint(), "LowTrimPoint");
  if (rec.HighTrimPoint().empty()) rec.HighTrimPoint() = "0";
  f.htp = ReadWhole(row_key, rec.HighTrimPoint(), "HighTrimPoint");
  if (rec.SecondHighTrimPoint().empty()) rec.SecondHighTrimPoint() = "0";
  f.htp2 = ReadWhole(row_key, rec.SecondHighTrimPoint(), "SecondHighTrimPoint");
  // A "6.0" row with trim points needs both factors: a missing one is a table fault, reported
  // like a factor that does not convert rather than computed as 0.
  if (rule == Rule::kV60) {
    if (rec.HighOutlierFactor().empty()) FigureFails(row_key, "", "HighOutlierFactor");
    if (rec.LongStayDayFactor().empty()) FigureFails(row_key, "", "LongStayDayFactor");
  }

  rec.EffectiveCostWeight = rec.CostWeight.view();
  if (rule == Rule::kCopy) return;
  f.los = stay_days;
  double e = 0;
  if (!ApplyRule(rule, f, rec.OutlierFlag, e)) return;
  const int decimals = (rule == Rule::kV31 || rule == Rule::kV41) ? 4 : 3;
  rec.EffectiveCostWeight = FormatCostWeight(e, decimals);
}

}  // namespace korval
