// SpgCase: the working state of one SPG procedure call (the working code and the start
// attributes) and the questions its rules ask about the case: does it carry a code, does one of
// its codes stand on a named list of dom.inx, which value does a code table give, which table
// candidate weighs most; plus the used-code marks and the trace of the rule path.
//
// Lists and tables live in dom.inx under "cw" + CostWeightVersion + "_" + name + "_" + code
// (pair and group keys join two codes with "-"); a list holds a code when column 1 reads exactly
// "KEY" ("KEY2" for pair lists). Weights live in drg.inx under "5.1#" + group, column 8, whatever
// the case's cost-weight version. Every lookup reads the column as numbered (language D).
// Absent keys read as "not found"; nothing is reported.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/case_work.h"
#include "engine/run_settings.h"

namespace korval {

// Exchanges a and b when a is greater than b byte by byte, so that a <= b afterwards.
void OrderPair(std::string_view& a, std::string_view& b);

// True when `field` is not empty and its first character is one of `chars`.
inline bool BeginsWithOneOf(std::string_view field, std::string_view chars) {
  return !field.empty() && chars.find(field.front()) != std::string_view::npos;
}

// Characters `pos` to `pos + n - 1` (0-based) of `text`, as far as they exist.
inline std::string_view Chars(std::string_view text, std::size_t pos, std::size_t n) {
  return pos <= text.size() ? text.substr(pos, n) : std::string_view{};
}

using CodeList = std::span<const std::string_view>;

// Procedure entries 0 to 99 and diagnosis entries 0 to 50 are searched; entry i is position
// i + 1 of ProcUsed / DiagUsed.
inline constexpr int kSpgProcEntries = 100;
inline constexpr int kSpgDiagEntries = 51;
// HasProcPairInList takes the first member of a pair from entries 0 to 28 only.
inline constexpr int kPairFirstEntriesForHas = 29;
inline constexpr std::size_t kTraceCapacity = 128;

class SpgCase {
 public:
  // REQUIRES: `settings` and `work` outlive the object, and the case's diagnosis and procedure
  // entries do not change while it lives (the walks over them are bounded by the last filled
  // entry, found here). Nothing of the case record is changed here.
  SpgCase(const RunSettings& settings, CaseWork& work);

  // The case record the rules read and write.
  TSPGRec& rec;

  // The working code (W): the group that the rules test and change. Reassign sets it.
  const std::string& WorkingCode() const { return working_code_; }
  // DrgAttribute1 and DrgAttribute3 of the grouper's DRG (K0 and A0): taken once, before any rule
  // moves the case, while the case record's DrgAttribute1 and DrgAttribute3 follow the working
  // code.
  const std::string& StartDrgAttribute1() const { return start_attribute1_; }
  const std::string& StartDrgAttribute3() const { return start_attribute3_; }
  // The procedure's start: Reassign(GrouperDrg, "3M"), then the start attributes taken.
  void StartAtGrouperDrg();

  // The versions the case is grouped with.
  const VersionSet& versions() const { return work_.Versions; }

  // A best-weight search's winner: the candidate group of strictly highest weight (the first
  // found among equals; never one of weight 0 or less) and the procedure entries (0-based) whose
  // table row named it, the second one for a pair (Tcbproc); an empty code, weight 0 and entries
  // -1 when no candidate weighs more than 0.
  struct Candidate {
    std::string code;
    double weight = 0;
    std::int32_t entry = -1;
    std::int32_t second_entry = -1;
  };

  // Membership of single codes in the case.
  bool HasProc(std::string_view code) const;
  void MarkProc(std::string_view code);
  bool HasDiag(std::string_view code) const;
  void MarkDiag(std::string_view code);

  // At least one code of `codes` is present; every present one is marked.
  bool HasProcAny(CodeList codes) const;
  void MarkProcEach(CodeList codes);
  bool HasDiagAny(CodeList codes) const;
  void MarkDiagEach(CodeList codes);

  // Membership of the case's codes in a dom.inx list.
  bool HasProcInList(std::string_view list);
  void MarkProcList(std::string_view list);
  bool HasDiagInList(std::string_view list);
  void MarkDiagList(std::string_view list);
  bool InList(std::string_view list, std::string_view code);

  // Pairs of procedure entries on a pair list, tried in both orders. HasProcPairInList takes
  // the first member from entries 0 to 28 only; MarkProcPairList from 0 to 98.
  bool HasProcPairInList(std::string_view list);
  void MarkProcPairList(std::string_view list);

  // Column `column` of the table row of `code`; empty when absent.
  std::string TableValue(std::string_view table, std::string_view code, std::int32_t column);
  // TableValue read as a whole number; throws ConvertError naming the key when it is not one.
  std::int32_t TableNumber(std::string_view table, std::string_view code, std::int32_t column);
  // The first non-empty column of the rows keyed group + "-" + procedure, procedures in order.
  std::string FirstProcKeyed(std::string_view table, std::string_view group, std::int32_t column);
  // Marks every procedure whose row keyed group + "-" + procedure has a non-empty column.
  void MarkProcKeyed(std::string_view table, std::string_view group, std::int32_t column);

  // The best-weight searches of the delivery tables: the best single procedure on Tdelic, the
  // best pair of procedures on Tcbproc, the best single procedure on Tsingproc. They throw
  // ConvertError for a weight that is not a number, and BestTcbproc / BestTsingproc for an Age
  // that is not a whole number when the diagnosis level makes them read it.
  Candidate BestTdelic();
  Candidate BestTcbproc();
  Candidate BestTsingproc();
  // The weight of group `group`; throws ConvertError naming the key when it is not a number.
  double WeightOf(std::string_view group);

  // Makes `code` the working code, looks up its attributes 1 and 3 into the case record, and
  // appends label:code^ to the trace.
  void Reassign(std::string_view code, std::string_view label);
  // Appends label:code^Exit to the trace; nothing else changes.
  void CloseTrace(std::string_view code, std::string_view label);
  // Appends `text` to the trace (cut at 128 characters).
  void AppendTrace(std::string_view text);

  // The three ways a rule ends the procedure; each sets Ended().
  // FinalDrg := code, then CloseTrace(code, label).
  void Exit(std::string_view code, std::string_view label);
  // CloseTrace(W, "FINAL-END"), FinalDrg := W.
  void Finish();
  // SpgTrace := code, FinalDrg := code (legacy rule sets).
  void Store(std::string_view code);
  // For rules that end the procedure their own way.
  void End() { ended_ = true; }
  bool Ended() const { return ended_; }

  void MarkProcEntry(std::int32_t i);
  void MarkDiagEntry(std::int32_t i);

  // Terms of the rule sets.
  bool ShortStay() const;       // StayHours < 24 and StayDays <= 2 (after leave)
  bool GrossShortStay() const;  // the same on the gross stay (before leave)
  std::int32_t GrossStayDays() const { return work_.GrossStayDays; }
  void RestoreGrossStayTexts();
  std::string_view PrincipalDiagnosis() const { return rec.Diagnoses[0].view(); }
  // The first 4 characters of the principal diagnosis are "Z458" or "T851".
  bool PrincipalIsZ458OrT851() const {
    std::string_view first4 = Chars(PrincipalDiagnosis(), 0, 4);
    return first4 == "Z458" || first4 == "T851";
  }
  // The age step, guarded: fills an empty Age from BirthDate and AdmissionDate (cut to 3
  // characters). Nothing is thrown.
  void AgeStep();
  // The age step's own test: Age read as a whole number is above `limit`; an Age that is not a
  // whole number gives false without a failure.
  bool AgeStepAbove(std::int32_t limit) const;
  // Age not empty and, read as a whole number, below / above the limit. Throws ConvertError
  // for an Age that is not a whole number.
  bool AgeBelow(std::int32_t limit) const;
  bool AgeAbove(std::int32_t limit) const;

 private:
  // Sets key_ to "cw" + V + "_" + name + "_" and returns its length.
  std::size_t ListPrefix(std::string_view name);
  std::string_view Lookup(std::int32_t column);
  // The list memberships of the case's entries, each asked of the index once per case.
  struct EntryBits {
    std::array<std::uint64_t, kProcedureEntries> bits;
    std::bitset<kProcedureEntries> known;
  };
  // The list's bit in the index's per-code sets, or kListNever / kListLookUp.
  int ListIdOf(std::string_view list) const;
  // The per-code set of `code` under "cw" + the cost-weight version.
  std::uint64_t CodeBits(std::string_view code) const;
  // `code` on `list`, by its row: the list key reads the list marker.
  bool OnListByRow(std::string_view list, std::string_view code);
  // `code` on `list` (whose id is `id`), through the per-code set (kept in `cache` at `entry`
  // when given) where it answers, by the row where not.
  bool OnList(int id, std::string_view list, std::string_view code, EntryBits* cache, int entry);
  // The first of `entries` from `from` to `end` - 1 that is not empty and stands on `list`; -1
  // when none.
  int NextListHit(const std::array<FixedText<12>, kProcedureEntries>& entries, EntryBits& cache,
                  int end, std::string_view list, int from);
  std::int32_t AgeForColumn() const;
  // Sets key_ to the list prefix of `table`, then `group` and "-"; returns its length.
  std::size_t GroupPrefix(std::string_view table, std::string_view group);

  // The walk of the keyed procedure lookups: for each filled procedure entry i from the first
  // on, key_ cut to `prefix` and then the entry's code as `key_code` gives it; calls
  // `on_value(i, value)` for each non-empty column `column`, until it returns false.
  template <typename KeyCode, typename OnValue>
  void WalkProcKeys(std::size_t prefix, std::int32_t column, KeyCode key_code, OnValue on_value) {
    for (int i = 0; i < proc_end_; ++i) {
      std::string_view code = key_code(rec.Procedures[static_cast<std::size_t>(i)].view());
      if (code.empty()) continue;
      key_.resize(prefix);
      key_.append(code);
      std::string_view value = Lookup(column);
      if (!value.empty() && !on_value(static_cast<std::int32_t>(i), value)) return;
    }
  }
  template <typename OnValue>
  void WalkProcKeys(std::size_t prefix, std::int32_t column, OnValue on_value) {
    WalkProcKeys(
        prefix, column, [](std::string_view code) { return code; }, on_value);
  }

  // The best-weight search's step: the weight of group `group`; true, with `best`'s weight and
  // code replaced, when it is strictly above `best`'s weight.
  bool OfferCandidate(std::string_view group, Candidate& best);

  const RunSettings& settings_;
  CaseWork& work_;
  // The texts of the case's work (RuleKeyBuffers), emptied when the object is made.
  std::string& working_code_;
  std::string& start_attribute1_;
  std::string& start_attribute3_;

  std::string& key_;            // reused for every list and table key of the call
  std::string& weight_key_;     // reused for every weight key
  std::string& candidate_;      // a candidate group held while its weight is looked up
  std::string& member_prefix_;  // "cw" + the cost-weight version: the prefix of the list keys
  EntryBits proc_bits_;        // bits[i] is read only where known[i] is set: it needs no clearing
  EntryBits diag_bits_;
  bool ended_ = false;
  int proc_end_ = 0;  // one past the last filled procedure entry
  int diag_end_ = 0;  // one past the last filled diagnosis entry (at most 51)
};

}  // namespace korval
