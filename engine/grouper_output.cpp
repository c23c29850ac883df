#include "engine/grouper_output.h"

#include <limits>
#include <string>

#include "engine/def_lookup.h"
#include "common/korval_global.h"

namespace korval {

namespace {

// The highest byte of `levels` (compared as unsigned bytes), at least "0".
char HighestLevel(std::string_view levels) {
  unsigned char best = '0';
  for (char c : levels) {
    if (static_cast<unsigned char>(c) > best) best = static_cast<unsigned char>(c);
  }
  return static_cast<char>(best);
}

// A stay counter and its text: a negative counter becomes 0 with an empty text.
template <std::size_t N>
void SetStayText(std::int32_t& counter, FixedText<N>& text) {
  if (counter < 0) {
    counter = 0;
    text.clear();
  } else {
    text = std::to_string(counter);
  }
}

// Characters `at` to `at + width - 1` (0-based) of `text` as a whole number; false when they
// are missing or not a number.
bool ReadPart(std::string_view text, std::size_t at, std::size_t width, std::int32_t& value) {
  if (text.size() < at + width) return false;
  return TryStrToInt(text.substr(at, width), value);
}

std::int32_t ClampToInt32(std::int64_t v) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < kLow ? kLow : v > kHigh ? kHigh : v);
}

}  // namespace

std::string ReadColumns(const TKorvalener& run, int start, int length) {
  std::string out;
  out.reserve(static_cast<std::size_t>(length > 0 ? length : 0));
  for (int c = start; c < start + length; ++c) {
    if (c < 1 || c > kRecordBufferSize) continue;
    char ch = run.RecordBuffer[static_cast<std::size_t>(c - 1)];
    if (static_cast<unsigned char>(ch) > 32) out.push_back(ch);
  }
  return out;
}

void ReadGrouperDrg(TKorvalener& run) {
  std::string t = ReadColumns(run, kGrouperDrg.start, kGrouperDrg.width);
  std::size_t zeros = t.find_first_not_of('0');
  t.erase(0, zeros == std::string::npos ? t.size() : zeros);
  run.CaseRecord.GrouperDrg = t;
}

void ReadGrouperLevels(TKorvalener& run) {
  TSPGRec& rec = run.CaseRecord;
  // Read straight into a local buffer: this runs once per case.
  static_assert(kGrouperDiagLevels.width <= kGrouperProcLevels.width);
  char buf[kGrouperProcLevels.width];
  auto read = [&](Columns cols) {
    std::size_t n = 0;
    for (char ch : run.ColumnText(cols)) {
      if (static_cast<unsigned char>(ch) > 32) buf[n++] = ch;
    }
    return std::string_view(buf, n);
  };
  rec.DiagLevels = read(kGrouperDiagLevels);
  const char max_diag = HighestLevel(rec.DiagLevels);
  rec.MaxDiagLevel = std::string_view(&max_diag, 1);
  rec.ProcLevels = read(kGrouperProcLevels);
  const char max_proc = HighestLevel(rec.ProcLevels);
  rec.MaxProcLevel = std::string_view(&max_proc, 1);
  int count = 0;
  for (char c : rec.ProcLevels.view()) {
    if (static_cast<unsigned char>(c) > static_cast<unsigned char>('0')) ++count;
  }
  rec.ProcLevelCount = std::to_string(count);  // "100" is cut to "10"
}

void ResetUsedFlags(TKorvalener& run) {
  TSPGRec& rec = run.CaseRecord;
  rec.DiagUsed = std::string(rec.DiagLevels.size(), '0');
  rec.ProcUsed = std::string(rec.ProcLevels.size(), '0');
}

void ComputeStay(TKorvalener& run) {
  TSPGRec& rec = run.CaseRecord;
  run.StayDays = run.StayDays2 = run.StayHours = 0;
  run.StayMinutes = 0;
  run.GrossStayDays = run.GrossStayHours = 0;

  // Days span at most the dates 1899-12-30 to 9999-12-31, but their minutes go beyond 32 bits:
  // the figures are computed in 64 bits. Hours and days fit 32 bits again.
  std::int32_t a = DayNumber(rec.AdmissionDate);
  std::int32_t d = DayNumber(rec.DischargeDate);
  if (a >= 0 && d >= 0) {
    run.StayDays = d - a + 1;
    run.StayDays2 = run.StayDays;
    std::int32_t ha = HourOf(rec.AdmissionDate);
    std::int32_t hd = HourOf(rec.DischargeDate);
    if (ha >= 0 && hd >= 0) {
      std::int64_t hours = (std::int64_t{run.StayDays} - 1) * 24 + hd - ha;
      std::int32_t ma = MinuteOf(rec.AdmissionDate);
      std::int32_t md = MinuteOf(rec.DischargeDate);
      if (ma >= 0 && md >= 0) {
        run.StayMinutes = hours * 60 + md - ma;
        hours = run.StayMinutes / 60;  // truncates toward zero
      }
      run.StayHours = static_cast<std::int32_t>(hours);
    }
  }
  run.GrossStayDays = run.StayDays;
  run.GrossStayHours = run.StayHours;

  // Leave hours are deducted from the stay after leave only; the gross stay keeps them. A stay
  // that leave makes negative reads as 0 below, however far below zero it is.
  std::int32_t leave = 0;
  if (!rec.LeaveHours.empty() && TryStrToInt(rec.LeaveHours, leave)) {
    run.StayDays -= leave / 24;
    run.StayDays2 -= leave / 24;
    run.StayHours = ClampToInt32(std::int64_t{run.StayHours} - leave);
  }

  SetStayText(run.StayDays, rec.StayDaysText);
  SetStayText(run.StayDays2, rec.StayDaysText2);
  SetStayText(run.StayHours, rec.StayHoursText);
  SetStayText(run.GrossStayDays, rec.GrossStayDaysText);
  SetStayText(run.GrossStayHours, rec.GrossStayHoursText);
}

void FillDrgAttributes(TKorvalener& run, bool use_final) {
  TSPGRec& rec = run.CaseRecord;
  std::string key;
  key.reserve(32);
  key.append(run.CostWeightVersion).append("#");
  key.append(use_final ? rec.FinalDrg.view() : rec.GrouperDrg.view());

  // Each lookup result lives only until the next lookup: assign it before the next one.
  const IndexHandle drg = run.DrgIndex;
  const char lang = run.Language;
  rec.DrgAttribute1 = LookupColumn(drg, key, 1, 'D');
  rec.DrgAttribute2 = LookupColumn(drg, key, 2, 'D');
  rec.DrgAttribute3 = LookupColumn(drg, key, 3, 'D');
  rec.DrgText = LookupColumn(drg, key, 4, lang);
  rec.DrgText2 = LookupColumn(drg, key, 6, lang);
  rec.CostWeight = LookupColumn(drg, key, 8, 'D');
  for (int i = 0; i < kCostWeightParams; ++i) {
    rec.CostWeightParams[static_cast<std::size_t>(i)] = LookupColumn(drg, key, 9 + i, 'D');
  }
  rec.DrgAttribute15 = LookupColumn(drg, key, 15, 'D');
  rec.DrgAttribute14Text = LookupColumn(drg, key, 14, lang);
  for (int i = 0; i < kDrgCodeTexts; ++i) {
    TDrgCodeText& entry = rec.DrgCodeTexts[static_cast<std::size_t>(i)];
    entry.Code = LookupColumn(drg, key, 18 + 3 * i, 'D');
    entry.Text = LookupColumn(drg, key, 19 + 3 * i, lang);
  }
}

std::int32_t AgeInYears(std::string_view birth, std::string_view reference) {
  std::int32_t ry = 0, rm = 0, rd = 0, by = 0, bm = 0, bd = 0;
  // Only the birth year known: whole years between the two year numbers.
  if (birth.size() >= 6 && birth.substr(4, 2) == "00") {
    if (!ReadPart(reference, 0, 4, ry) || !ReadPart(birth, 0, 4, by)) return 0;
    return ry - by;
  }
  if (!ReadPart(reference, 0, 4, ry) || !ReadPart(reference, 4, 2, rm) ||
      !ReadPart(reference, 6, 2, rd) || !IsValidDate(ry, rm, rd))
    return 0;
  if (!ReadPart(birth, 0, 4, by) || !ReadPart(birth, 4, 2, bm) || !ReadPart(birth, 6, 2, bd))
    return 0;
  std::int32_t age = ry - by - 1;
  if (rm > bm || (rm == bm && rd >= bd)) ++age;
  return age;
}

}  // namespace korval
