/*
 * Evaluates the questions and actions of the SPG rules on one case: it searches the filled
 * procedure and diagnosis entries, builds index keys from them, reads lists, tables and weights,
 * and writes marks, trace and final group back to the case record. Working texts and kept list
 * answers live in the thread's buffers, so an object starts by emptying the texts and dropping
 * answers of another cost-weight version. Simple list questions go through bit sets, while pair
 * lists and tables are read row by row through one shared key buffer. Rules start at the grouper's
 * group, move the case with Reassign and end it once through one of the endings.
 */
#include "engine/spg_predicates.h"

#include <string>
#include <utility>

#include "common/errors.h"
#include "common/korval_global.h"
#include "engine/def_lookup.h"
#include "engine/drg_row.h"
#include "engine/stay.h"

namespace korval {

namespace {

// Markers are compared whole, so a "KEY2" row does not count as a plain list row, nor a "KEY" row
// as a pair.
constexpr std::string_view kListMarker = "KEY";
constexpr std::string_view kPairMarker = "KEY2";
constexpr std::string_view kWeightPrefix = "5.1#";
constexpr std::int32_t kWeightColumn = 8;

// The message subject of a value read from an index: which file, key and column.
std::string IndexSubject(std::string_view file, std::string_view key, std::int32_t column) {
  std::string s(file);
  s.append(" key ").append(key).append(" column ").append(std::to_string(column));
  return s;
}

}  // namespace

void OrderPair(std::string_view& a, std::string_view& b) {
  // Only the views change places; the texts they point to stay put. The order is by bytes, not by
  // number: "7491" and "741" are swapped, since "9" is above "1" in the third place.
  if (a > b) std::swap(a, b);
}

// The text members are references into `work`, not copies. Two objects alive on the same CaseWork
// would therefore overwrite each other's working code and keys.
SpgCase::SpgCase(const RunSettings& settings, CaseWork& work)
    : rec(work.CaseRecord),
      settings_(settings),
      work_(work),
      working_code_(work.RuleKeys.working_code),
      start_attribute1_(work.RuleKeys.start_attribute1),
      start_attribute3_(work.RuleKeys.start_attribute3),
      key_(work.RuleKeys.key),
      weight_key_(work.RuleKeys.weight_key),
      candidate_(work.RuleKeys.candidate),
      member_prefix_(work.RuleKeys.member_prefix) {
  working_code_.clear();
  start_attribute1_.clear();
  start_attribute3_.clear();
  key_.clear();
  weight_key_.clear();
  candidate_.clear();
  member_prefix_.assign("cw").append(work_.Versions.CostWeightVersion);
  RuleKeyBuffers& kept = work.RuleKeys;
  // The kept sets are filed under the code alone, without the version. When the prefix changes
  // they must go, or a code would be answered from the lists of another version.
  if (kept.list_bits_prefix != member_prefix_) {
    kept.list_bits.Clear();
    kept.list_bits_prefix = member_prefix_;
  }
  // Every walk over the entries stops behind the last filled one: empty entries are skipped
  // anyway, and most cases fill a handful of the hundred.
  for (int i = kSpgProcEntries; i > 0; --i) {
    // With entries 0, 1 and 4 filled, `proc_end_` becomes 5, and the walks still have to skip the
    // empty entries 2 and 3. With none filled it stays 0 and no walk runs.
    if (!rec.Procedures[static_cast<std::size_t>(i - 1)].empty()) {
      proc_end_ = i;
      break;
    }
  }
  for (int i = kSpgDiagEntries; i > 0; --i) {
    if (!rec.Diagnoses[static_cast<std::size_t>(i - 1)].empty()) {
      diag_end_ = i;
      break;
    }
  }
}

// Callers keep the returned length and cut `key_` back to it before each new code. With version
// text "21" and name "Tdelic" the key is "cw21_Tdelic_" and the length 12.
std::size_t SpgCase::ListPrefix(std::string_view name) {
  key_.assign("cw");
  key_.append(work_.Versions.CostWeightVersion).append("_").append(name).append("_");
  return key_.size();
}

// The view lies in a result buffer that a later lookup reuses, so it has to be compared or copied
// before the next one.
std::string_view SpgCase::Lookup(std::int32_t column) {
  return LookupColumn(settings_.DomIndex, key_, column, 'D');
}

// --- Single codes -------------------------------------------------------------------------

bool SpgCase::HasProc(std::string_view code) const {
  for (int i = 0; i < proc_end_; ++i) {
    if (rec.Procedures[static_cast<std::size_t>(i)] == code) return true;
  }
  return false;
}

// Unlike HasProc this does not stop at the first match, so a code entered twice is marked at both
// entries.
void SpgCase::MarkProc(std::string_view code) {
  for (int i = 0; i < proc_end_; ++i) {
    if (rec.Procedures[static_cast<std::size_t>(i)] == code) MarkProcEntry(i);
  }
}

bool SpgCase::HasDiag(std::string_view code) const {
  for (int i = 0; i < diag_end_; ++i) {
    if (rec.Diagnoses[static_cast<std::size_t>(i)] == code) return true;
  }
  return false;
}

void SpgCase::MarkDiag(std::string_view code) {
  for (int i = 0; i < diag_end_; ++i) {
    if (rec.Diagnoses[static_cast<std::size_t>(i)] == code) MarkDiagEntry(i);
  }
}

bool SpgCase::HasProcAny(CodeList codes) const {
  for (std::string_view code : codes) {
    if (HasProc(code)) return true;
  }
  return false;
}

void SpgCase::MarkProcEach(CodeList codes) {
  for (std::string_view code : codes) MarkProc(code);
}

bool SpgCase::HasDiagAny(CodeList codes) const {
  for (std::string_view code : codes) {
    if (HasDiag(code)) return true;
  }
  return false;
}

void SpgCase::MarkDiagEach(CodeList codes) {
  for (std::string_view code : codes) MarkDiag(code);
}

// The guard lets the -1 of a Candidate without a winner be passed in directly; it then marks
// nothing.
void SpgCase::MarkProcEntry(std::int32_t i) {
  if (i >= 0) rec.ProcUsed.set(static_cast<std::size_t>(i), '1');
}

void SpgCase::MarkDiagEntry(std::int32_t i) {
  if (i >= 0) rec.DiagUsed.set(static_cast<std::size_t>(i), '1');
}

// --- Lists ---------------------------------------------------------------------------------

// A list's membership comes from the index's per-code sets where it answers for the list and the
// code; a name or code holding "_" (which the sets cannot tell apart) is looked up row by row.
// Both answers are kept on the thread (RuleKeyBuffers): the rule set asks them for the same few
// dozen lists and the same codes case after case.
int SpgCase::ListIdOf(std::string_view list) const {
  if (list.find('_') != std::string_view::npos) return kListLookUp;
  auto& ids = work_.RuleKeys.list_ids;
  if (const int* known = ids.Find(0, list)) return *known;
  const int id = ReadMPIndex_ListId(settings_.DomIndex, list);
  ids.Keep(0, list, id);
  return id;
}

// The sets are read under `member_prefix_`, fixed at construction, whereas ListPrefix reads the
// version anew. Both paths agree only while the case's cost-weight version stays the same during
// the object's life.
std::uint64_t SpgCase::CodeBits(std::string_view code) const {
  auto& bits = work_.RuleKeys.list_bits;
  if (const std::uint64_t* known = bits.Find(0, code)) return *known;
  const std::uint64_t found = ReadMPIndex_ListBits(settings_.DomIndex, member_prefix_, code);
  bits.Keep(0, code, found);
  return found;
}

// Rewrites `key_`, so a membership question must not be asked between building a prefix there and
// using it.
bool SpgCase::OnListByRow(std::string_view list, std::string_view code) {
  ListPrefix(list);
  key_.append(code);
  return Lookup(1) == kListMarker;
}

bool SpgCase::OnList(int id, std::string_view list, std::string_view code, EntryBits* cache,
                     int entry) {
  if (id == kListLookUp || code.find('_') != std::string_view::npos) {
    return OnListByRow(list, code);
  }
  // Another negative id means that no code can be on the list. It has to be answered before the
  // shift below, which is undefined for a negative count.
  if (id < 0) return false;
  std::uint64_t bits;
  if (cache == nullptr) {
    bits = CodeBits(code);
  } else if (cache->known.test(static_cast<std::size_t>(entry))) {
    bits = cache->bits[static_cast<std::size_t>(entry)];
  } else {
    // One fetched set answers for all lists that have an id, so later questions about this entry
    // only test another bit. It is filed by entry number, which is why the entries must not change
    // meanwhile.
    bits = cache->bits[static_cast<std::size_t>(entry)] = CodeBits(code);
    cache->known.set(static_cast<std::size_t>(entry));
  }
  // Bit `id` of the set stands for the list: with bits 1010 in binary, id 3 gives true and id 2
  // gives false.
  return (bits >> id) & 1;
}

// `cache` must be the one that belongs to `entries`, since sets are found again by position and
// not by code.
int SpgCase::NextListHit(const std::array<FixedText<12>, kProcedureEntries>& entries,
                         EntryBits& cache, int end, std::string_view list, int from) {
  const int id = ListIdOf(list);
  for (int i = from; i < end; ++i) {
    const auto& code = entries[static_cast<std::size_t>(i)];
    if (code.empty()) continue;
    if (OnList(id, list, code.view(), &cache, i)) return i;
  }
  return -1;
}

bool SpgCase::HasProcInList(std::string_view list) {
  return NextListHit(rec.Procedures, proc_bits_, proc_end_, list, 0) >= 0;
}

void SpgCase::MarkProcList(std::string_view list) {
  // Each search resumes one behind the last hit: with hits at 2 and 5 the searches start at 0, 3
  // and 6, and the last returns -1.
  for (int i = NextListHit(rec.Procedures, proc_bits_, proc_end_, list, 0); i >= 0;
       i = NextListHit(rec.Procedures, proc_bits_, proc_end_, list, i + 1))
    MarkProcEntry(i);
}

bool SpgCase::HasDiagInList(std::string_view list) {
  return NextListHit(rec.Diagnoses, diag_bits_, diag_end_, list, 0) >= 0;
}

void SpgCase::MarkDiagList(std::string_view list) {
  for (int i = NextListHit(rec.Diagnoses, diag_bits_, diag_end_, list, 0); i >= 0;
       i = NextListHit(rec.Diagnoses, diag_bits_, diag_end_, list, i + 1))
    MarkDiagEntry(i);
}

bool SpgCase::InList(std::string_view list, std::string_view code) {
  return OnList(ListIdOf(list), list, code, nullptr, 0);
}

// --- Pair lists ----------------------------------------------------------------------------

bool SpgCase::HasProcPairInList(std::string_view list) {
  const std::size_t prefix = ListPrefix(list);
  for (int i = 0; i < kPairFirstEntriesForHas && i < proc_end_; ++i) {
    std::string_view a = rec.Procedures[static_cast<std::size_t>(i)];
    if (a.empty()) continue;
    // Starting at i + 1 visits each pair of positions once and never pairs an entry with itself,
    // though a code entered twice can still form a pair with its double.
    for (int j = i + 1; j < proc_end_; ++j) {
      std::string_view b = rec.Procedures[static_cast<std::size_t>(j)];
      if (b.empty()) continue;
      key_.resize(prefix);
      key_.append(a).append("-").append(b);
      if (Lookup(1) == kPairMarker) return true;
      key_.resize(prefix);
      key_.append(b).append("-").append(a);
      if (Lookup(1) == kPairMarker) return true;
    }
  }
  return false;
}

void SpgCase::MarkProcPairList(std::string_view list) {
  // There is no early return, because one procedure may belong to several pairs and each of them
  // has to be marked. With all 100 entries filled that is 4950 pairs and 9900 lookups.
  const std::size_t prefix = ListPrefix(list);
  for (int i = 0; i < proc_end_; ++i) {
    std::string_view a = rec.Procedures[static_cast<std::size_t>(i)];
    if (a.empty()) continue;
    for (int j = i + 1; j < proc_end_; ++j) {
      std::string_view b = rec.Procedures[static_cast<std::size_t>(j)];
      if (b.empty()) continue;
      key_.resize(prefix);
      key_.append(a).append("-").append(b);
      bool found = Lookup(1) == kPairMarker;
      key_.resize(prefix);
      key_.append(b).append("-").append(a);
      // Both orders are always looked up.
      if (Lookup(1) == kPairMarker) found = true;
      if (found) {
        MarkProcEntry(i);
        MarkProcEntry(j);
      }
    }
  }
}

// --- Tables --------------------------------------------------------------------------------

std::string SpgCase::TableValue(std::string_view table, std::string_view code,
                                std::int32_t column) {
  ListPrefix(table);
  key_.append(code);
  return std::string(Lookup(column));
}

std::int32_t SpgCase::TableNumber(std::string_view table, std::string_view code,
                                  std::int32_t column) {
  std::string text = TableValue(table, code, column);
  std::int32_t v = 0;
  // `key_` still holds the full key that TableValue built, so the message names the very row that
  // was read.
  if (!TryStrToInt(text, v)) throw ConvertError(text, IndexSubject("dom.inx", key_, column));
  return v;
}

std::string SpgCase::FirstProcKeyed(std::string_view table, std::string_view group,
                                    std::int32_t column) {
  std::string first;
  // Returning false ends the walk at the first non-empty value; `first` stays empty when no row
  // has one. The value is copied because its view does not outlast the lookup buffer.
  WalkProcKeys(GroupPrefix(table, group), column, [&](int, std::string_view value) {
    first.assign(value);
    return false;
  });
  return first;
}

void SpgCase::MarkProcKeyed(std::string_view table, std::string_view group, std::int32_t column) {
  WalkProcKeys(GroupPrefix(table, group), column, [&](int i, std::string_view) {
    MarkProcEntry(i);
    return true;
  });
}

std::size_t SpgCase::GroupPrefix(std::string_view table, std::string_view group) {
  ListPrefix(table);
  key_.append(group).append("-");
  return key_.size();
}

// --- Weights and best-weight searches ------------------------------------------------------

double SpgCase::WeightOf(std::string_view group) {
  // A key buffer of its own: the searches call this in the middle of walking key_.
  weight_key_.assign(kWeightPrefix).append(group);
  std::string_view text = LookupColumn(settings_.DrgIndex, weight_key_, kWeightColumn, 'D');
  double w = 0;
  if (!TryStrToFloat(text, w)) {
    throw ConvertError(text, IndexSubject("drg.inx", weight_key_, kWeightColumn));
  }
  return w;
}

bool SpgCase::OfferCandidate(std::string_view group, Candidate& best) {
  candidate_.assign(group);  // the weight lookup reuses the result buffer that `group` lies in
  const double w = WeightOf(candidate_);
  // Since `best` starts at weight 0, this one test rejects weights of 0 or less and also keeps the
  // earlier of two equals: of the offers 0.8, 1.2 and 1.2 the second wins.
  if (w <= best.weight) return false;
  best.weight = w;
  best.code = candidate_;
  return true;
}

std::int32_t SpgCase::AgeForColumn() const { return StrToInt(rec.Age, "Age"); }

SpgCase::Candidate SpgCase::BestTdelic() {
  // Levels are compared as text: an empty level, "0" or "1" reads column 2, "2" or "3" column 3,
  // and "4" column 4.
  const std::int32_t column = rec.MaxDiagLevel.view() < "2"   ? 2
                              : rec.MaxDiagLevel.view() < "4" ? 3
                                                              : 4;
  Candidate best;
  WalkProcKeys(ListPrefix("Tdelic"), column, [&](int i, std::string_view value) {
    if (OfferCandidate(value, best)) best.entry = i;
    return true;
  });
  return best;
}

SpgCase::Candidate SpgCase::BestTcbproc() {
  std::int32_t column = 7;
  // Level "3" reads column 5 at age 17 and column 6 at age 18. From level "4" on column 7 stands
  // and Age is not read, so a bad Age cannot fail there.
  if (rec.MaxDiagLevel.view() < "2") {
    column = AgeForColumn() < 18 ? 3 : 4;
  } else if (rec.MaxDiagLevel.view() < "4") {
    column = AgeForColumn() < 18 ? 5 : 6;
  }
  Candidate best;
  const std::size_t prefix = ListPrefix("Tcbproc");
  for (int i = 0; i < proc_end_; ++i) {
    if (rec.Procedures[static_cast<std::size_t>(i)].empty()) continue;
    for (int j = i + 1; j < proc_end_; ++j) {
      if (rec.Procedures[static_cast<std::size_t>(j)].empty()) continue;
      // Both views are taken afresh for each j, because OrderPair may have exchanged them in the
      // round before.
      std::string_view a = rec.Procedures[static_cast<std::size_t>(i)];
      std::string_view b = rec.Procedures[static_cast<std::size_t>(j)];
      // Sorting the two codes lets a single lookup do, where the pair lists try both orders; it
      // finds only rows keyed with the smaller code first.
      OrderPair(a, b);
      key_.resize(prefix);
      key_.append(a).append("-").append(b);
      std::string_view value = Lookup(column);
      if (!value.empty() && OfferCandidate(value, best)) {
        // The entries are kept in record order, not in key order, so `entry` is below
        // `second_entry` even when the codes were swapped.
        best.entry = i;
        best.second_entry = j;
      }
    }
  }
  return best;
}

SpgCase::Candidate SpgCase::BestTsingproc() {
  std::int32_t column = 6;
  // Here the column for under 18 is the higher of each two (3 against 2, 5 against 4), the reverse
  // of BestTcbproc.
  if (rec.MaxDiagLevel.view() < "2") {
    column = AgeForColumn() < 18 ? 3 : 2;
  } else if (rec.MaxDiagLevel.view() < "4") {
    column = AgeForColumn() < 18 ? 5 : 4;
  }
  Candidate best;
  // Procedure 645 has one row per sex; an unknown sex reads the male row.
  const std::string_view procedure_645 = rec.Sex == "2" ? "645X1" : "645X2";
  // Only the key gets the replaced code; the record keeps "645", and the winner's entry still
  // points to it.
  auto key_code = [&](std::string_view p) { return p == "645" ? procedure_645 : p; };
  WalkProcKeys(ListPrefix("Tsingproc"), column, key_code, [&](int i, std::string_view value) {
    if (OfferCandidate(value, best)) best.entry = i;
    return true;
  });
  return best;
}

// --- Trace and endings ---------------------------------------------------------------------

void SpgCase::StartAtGrouperDrg() {
  // Reassign has to come first: it loads the attributes of the grouper's group into the record,
  // from where the next two lines copy them.
  Reassign(rec.GrouperDrg, "3M");
  start_attribute1_.assign(rec.DrgAttribute1.view());
  start_attribute3_.assign(rec.DrgAttribute3.view());
}

// Overwrites `key_` with the group's row key, so it must not be called from inside a walk. Label
// "3M" with code "370" adds "3M:370^" to the trace.
void SpgCase::Reassign(std::string_view code, std::string_view label) {
  working_code_.assign(code);
  // The case record's DrgAttribute1 and DrgAttribute3 follow the working code.
  DrgRowKey(key_, work_.Versions.CostWeightVersion, working_code_);
  ReadDrgAttributes1And3(settings_.DrgIndex, key_, rec);
  rec.SpgTrace.append(label);
  rec.SpgTrace.append(":");
  rec.SpgTrace.append(working_code_);
  rec.SpgTrace.append("^");
}

void SpgCase::CloseTrace(std::string_view code, std::string_view label) {
  rec.SpgTrace.append(label);
  rec.SpgTrace.append(":");
  rec.SpgTrace.append(code);
  rec.SpgTrace.append("^Exit");
}

void SpgCase::AppendTrace(std::string_view text) { rec.SpgTrace.append(text); }

void SpgCase::Exit(std::string_view code, std::string_view label) {
  // The working code and the record's attributes stay as they were, so after this ending FinalDrg
  // may differ from WorkingCode().
  rec.FinalDrg = code;
  CloseTrace(code, label);
  ended_ = true;
}

void SpgCase::Finish() {
  // A case that starts at "370" and is never moved ends with the trace
  // "3M:370^FINAL-END:370^Exit".
  CloseTrace(working_code_, "FINAL-END");
  rec.FinalDrg = working_code_;
  ended_ = true;
}

void SpgCase::Store(std::string_view code) {
  // An assignment, not an append: the steps traced so far are replaced by the bare code.
  rec.SpgTrace = code;
  rec.FinalDrg = code;
  ended_ = true;
}

// --- Terms of the rule sets ----------------------------------------------------------------

bool SpgCase::ShortStay() const { return work_.StayHours < 24 && work_.StayDays <= 2; }

bool SpgCase::GrossShortStay() const {
  // Both limits must hold: 23 hours with 2 days is short, 23 hours with 3 days is not.
  return work_.GrossStayHours < 24 && work_.GrossStayDays <= 2;
}

void SpgCase::RestoreGrossStayTexts() {
  // Only the texts in the record go back to the gross stay; the numbers that ShortStay tests are
  // left alone.
  rec.StayDaysText = rec.GrossStayDaysText.view();
  rec.StayHoursText = rec.GrossStayHoursText.view();
}

void SpgCase::AgeStep() {
  // An Age already present is kept, so only a case without one gets the computed value.
  if (rec.Age.empty()) {
    rec.Age = std::to_string(AgeInYears(rec.BirthDate, rec.AdmissionDate));
  }
}

bool SpgCase::AgeStepAbove(std::int32_t limit) const {
  std::int32_t age = 0;
  return TryStrToInt(rec.Age, age) && age > limit;
}

bool SpgCase::AgeBelow(std::int32_t limit) const {
  // An empty Age gives false here and in AgeAbove, as does an Age equal to the limit, so the
  // negation of one does not stand for the other.
  return !rec.Age.empty() && StrToInt(rec.Age, "Age") < limit;
}

bool SpgCase::AgeAbove(std::int32_t limit) const {
  return !rec.Age.empty() && StrToInt(rec.Age, "Age") > limit;
}

}  // namespace korval
