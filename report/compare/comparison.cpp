/*
 * Walks two result files in step, one case of each per round, and gathers how the matched cases
 * moved. Each Side decodes its file while building its one-file summary; CaseMatcher hands pairs
 * and one-sided cases to ComparisonBuilder, which books each weight difference under a part of the
 * case-mix change, counts transitions and passes changed cases to the sink. Groups, categories and
 * labels are indexes into pools shared by both sides, which is what lets them be compared as
 * numbers across the files.
 */
#include "report/compare/comparison.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "common/progress.h"
#include "common/terminal.h"
#include "report/compare/compare_match.h"
#include "report/korval_report.h"

namespace korval {

namespace {

// One file of the comparison: its reader, its one-file summary, and its current case.
class Side {
 public:
  explicit Side(const std::string& path) : reader_(path), builder_(path) {}

  // Reads the next case (variants of the short layouts are counted, not compared); false at the
  // end of the file. The matcher is told the case's id before the record is decoded.
  bool Next(ComparePools& pools, const CaseMatcher& matcher) {
    while (reader_.Next(record_)) {
      // The layout is passed on once, after the first record is read. A file without records never
      // gets here and stays not begun.
      if (!begun_) {
        builder_.SetLayout(reader_.layout(), reader_.case_field_count());
        begun_ = true;
      }
      if (!record_.variant) matcher.Prefetch(CaseIdOf(record_));
      DecodeRecord(record_, reader_.layout(), reader_.path(), figures_);
      if (record_.variant) {
        builder_.AddVariant();
        continue;
      }
      builder_.Add(figures_, record_.line);
      // The id is a view that the next call replaces, so whoever keeps a case longer needs its own
      // copy.
      id_ = CaseIdOf(record_);
      case_ = MakeCompareCase(record_, figures_, reader_.path(), pools);
      case_mix_ += case_.weight;
      ++cases_;
      return true;
    }
    ended_ = true;
    return false;
  }

  bool begun() const { return begun_; }
  bool ended() const { return ended_; }
  const std::string_view* id() const { return ended_ ? nullptr : &id_; }
  const CompareCase* current() const { return ended_ ? nullptr : &case_; }
  const ResultReader& reader() const { return reader_; }
  WeightSum case_mix() const { return case_mix_; }
  std::int64_t cases() const { return cases_; }
  Summary Finish() { return builder_.Finish(); }

 private:
  ResultReader reader_;
  SummaryBuilder builder_;
  ResultRecord record_;
  CaseFigures figures_;
  std::string_view id_;
  CompareCase case_;
  WeightSum case_mix_ = 0;
  std::int64_t cases_ = 0;
  bool begun_ = false;
  bool ended_ = false;
};

std::string LayoutWords(const ResultReader& r) {
  if (r.layout() == ResultLayout::kFull) {
    return "full result lines (" + std::to_string(kFullFieldCount) + " fields)";
  }
  return "short-layout case lines of " + std::to_string(r.case_field_count()) + " fields";
}

// Two files of different layouts hold different figures: no pair of them means the same.
void CheckLayouts(const Side& old_side, const Side& new_side) {
  const ResultReader& o = old_side.reader();
  const ResultReader& n = new_side.reader();
  if (o.layout() == n.layout() && o.case_field_count() == n.case_field_count()) return;
  throw ReportError(n.path(), "holds " + LayoutWords(n) + ", but " + o.path() + " holds " +
                                  LayoutWords(o) +
                                  "; only result files of the same layout can be compared");
}

// Packs an ordered pair into one key: 2 to 3 gives 2 * 2^32 + 3 = 8589934595, distinct from 3 to
// 2.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

using TransitionMap = std::unordered_map<std::uint64_t, CompareTransition>;

void AddTransition(TransitionMap& map, std::uint32_t from, std::uint32_t to,
                   const CompareCase& o, const CompareCase& n) {
  CompareTransition& t = map[PairKey(from, to)];
  t.from = from;
  t.to = to;
  ++t.cases;
  t.case_mix_old += o.weight;
  t.case_mix_new += n.weight;
}

WeightSum Magnitude(WeightSum v) { return v < 0 ? -v : v; }

// The transitions of `map`, largest first by `key`, ties by cases, then by first appearance.
template <typename Key>
std::vector<CompareTransition> Sorted(const TransitionMap& map, Key key) {
  std::vector<CompareTransition> v;
  v.reserve(map.size());
  for (const auto& [k, t] : map) v.push_back(t);
  // The map has no fixed order; the last tie-break, on a pair of indexes that differs between any
  // two entries, makes the result repeatable.
  std::sort(v.begin(), v.end(), [&key](const CompareTransition& a, const CompareTransition& b) {
    auto ka = key(a), kb = key(b);
    if (ka != kb) return ka > kb;
    if (a.cases != b.cases) return a.cases > b.cases;
    return PairKey(a.from, a.to) < PairKey(b.from, b.to);
  });
  return v;
}

// Adds the pairs and the cases of one side to the comparison.
class ComparisonBuilder {
 public:
  ComparisonBuilder(Comparison& c, ChangeSink* sink) : c_(c), sink_(sink) {}

  // Books a matched case. Its weight difference goes to exactly one of group_change, outlier_class
  // and weight_only, tested in that order, and the latter two are also summed in within_group, so
  // the parts add up to the whole. A case in the same group whose class changed and whose weight
  // went from 1.000000 to 1.250000 adds 250000 to within_group and to outlier_class, and nothing
  // to weight_only.
  void Pair(std::string_view id, const CompareCase& o, const CompareCase& n) {
    ++c_.matched;
    const unsigned changes = ChangesOf(o, n);
    const WeightSum d = static_cast<WeightSum>(n.weight) - o.weight;
    CaseMixChange& ch = c_.change;
    if (changes & kChangedGroup) {
      ++c_.final_group_changed;
      ch.group_change += d;
      AddTransition(groups_, o.final_group, n.final_group, o, n);
    } else {
      ch.within_group += d;
      if (changes & kChangedOutlierClass) {
        ch.outlier_class += d;
        ++ch.outlier_class_cases;
      } else {
        ch.weight_only += d;
        if (changes & kChangedWeight) ++ch.weight_only_cases;
      }
    }
    if (changes & kChangedOutlierClass) ++c_.outlier_class_changed;
    if (changes & kChangedWeight) ++c_.weight_changed;
    // Both classes index the matrix directly and must lie in 0 to kCompareClasses - 1. Cases with
    // an unchanged class are counted too, on the diagonal.
    ++c_.outliers[o.outlier_class][n.outlier_class];
    if (changes & kChangedMdc) {
      ++c_.mdc_changed;
      AddTransition(mdcs_, o.mdc, n.mdc, o, n);
    }
    // A case with a trace on one side only counts neither as compared nor as changed.
    if (o.has_trace && n.has_trace) {
      ++c_.trace_compared;
      if (changes & kChangedTrace) {
        ++c_.trace_changed;
        if (!(changes & kChangedGroup)) ++c_.trace_changed_same_group;
        AddTransition(labels_, o.label, n.label, o, n);
      }
    }
    if (changes != 0) {
      ++c_.changed_cases;
      if (sink_ != nullptr) sink_->Add(id, &o, &n, changes, c_.pools);
    }
  }

  void OnlyOld(std::string_view id, const CompareCase& o) {
    ++c_.only_old;
    // Kept as a plain sum of weights; Unmatched() subtracts it and RevenueAt negates it.
    c_.change.only_old += o.weight;
    ++c_.changed_cases;
    if (sink_ != nullptr) sink_->Add(id, &o, nullptr, 0, c_.pools);
  }

  void OnlyNew(std::string_view id, const CompareCase& n) {
    ++c_.only_new;
    c_.change.only_new += n.weight;
    ++c_.changed_cases;
    if (sink_ != nullptr) sink_->Add(id, nullptr, &n, 0, c_.pools);
  }

  // Groups rank by the size of the case-mix change whatever its sign, so -3 comes before +2;
  // categories and labels rank by cases.
  void Finish() {
    c_.group_transitions =
        Sorted(groups_, [](const CompareTransition& t) { return Magnitude(t.Change()); });
    c_.mdc_transitions = Sorted(mdcs_, [](const CompareTransition& t) { return t.cases; });
    c_.label_transitions = Sorted(labels_, [](const CompareTransition& t) { return t.cases; });
  }

 private:
  Comparison& c_;
  ChangeSink* sink_;
  TransitionMap groups_;
  TransitionMap mdcs_;
  TransitionMap labels_;
};

}  // namespace

// Rounding comes before subtracting: 10.4 and 20.6 centimes become 10 and 21, a change of 11,
// while the exact difference of 10.2 would round to 10.
std::int64_t RevenueChangeOf(WeightSum old_units, WeightSum new_units, const BaseRate& rate) {
  return RoundToCentimes(RevenueOf(new_units, rate)) - RoundToCentimes(RevenueOf(old_units, rate));
}

RevenueChange Comparison::RevenueAt(const BaseRate& rate) const {
  RevenueChange r;
  r.old_revenue = RoundToCentimes(RevenueOf(case_mix_old, rate));
  r.new_revenue = RoundToCentimes(RevenueOf(case_mix_new, rate));
  r.total = r.new_revenue - r.old_revenue;
  const CaseMixChange& ch = change;
  // Rounded one by one, the four parts could miss the total by a centime or more, hence the joint
  // rounding. The indexes of `parts` follow the order of this list.
  const std::vector<std::int64_t> parts = CentimesAddingUpTo(
      r.total, {RevenueOf(ch.group_change, rate), RevenueOf(ch.within_group, rate),
                RevenueOf(-ch.only_old, rate), RevenueOf(ch.only_new, rate)});
  r.group_change = parts[0];
  r.within_group = parts[1];
  r.only_old = parts[2];
  r.only_new = parts[3];
  // Splits the already rounded within_group, not the exact one, so it has to come after the step
  // above.
  const std::vector<std::int64_t> within = CentimesAddingUpTo(
      r.within_group, {RevenueOf(ch.outlier_class, rate), RevenueOf(ch.weight_only, rate)});
  r.outlier_class = within[0];
  r.weight_only = within[1];
  return r;
}

unsigned ChangesOf(const CompareCase& o, const CompareCase& n) {
  unsigned changes = 0;
  if (o.final_group != n.final_group) changes |= kChangedGroup;
  if (o.outlier_class != n.outlier_class) changes |= kChangedOutlierClass;
  if (o.weight != n.weight) changes |= kChangedWeight;
  // A side without a category (a language without catalogue texts) tells nothing.
  if (o.mdc != 0 && n.mdc != 0 && o.mdc != n.mdc) changes |= kChangedMdc;
  if (o.has_trace && n.has_trace && o.trace_hash != n.trace_hash) changes |= kChangedTrace;
  return changes;
}

Comparison CompareResultFiles(const std::string& old_path, const std::string& new_path,
                              ChangeSink* sink, bool progress) {
  Comparison c;
  Side old_side(old_path), new_side(new_path);
  ComparisonBuilder builder(c, sink);
  CaseMatcher matcher(MatchSink{
      [&builder](std::string_view id, const CompareCase& o, const CompareCase& n) {
        builder.Pair(id, o, n);
      },
      [&builder](std::string_view id, const CompareCase& o) { builder.OnlyOld(id, o); },
      [&builder](std::string_view id, const CompareCase& n) { builder.OnlyNew(id, n); }});
  ProgressMeter meter(stderr, progress && StandardErrorIsTerminal(), "cases",
                      old_side.reader().file_size() + new_side.reader().file_size());

  // Each side reads one case ahead, so that the layouts are compared before any matching. When a
  // file has no records the check is skipped, and the cases of the other file come out as
  // one-sided.
  old_side.Next(c.pools, matcher);
  new_side.Next(c.pools, matcher);
  if (old_side.begun() && new_side.begun()) CheckLayouts(old_side, new_side);
  std::int64_t most_waiting = 0;
  // Runs until the longer file ends; a finished side offers null while the other goes on. With 3
  // old and 5 new cases there are five rounds, the last two with a new case alone.
  while (!old_side.ended() || !new_side.ended()) {
    matcher.Step(old_side.id(), old_side.current(), new_side.id(), new_side.current());
    most_waiting = std::max(most_waiting, static_cast<std::int64_t>(matcher.waiting()));
    if (!old_side.ended()) old_side.Next(c.pools, matcher);
    if (!new_side.ended()) new_side.Next(c.pools, matcher);
    meter.Update(old_side.cases() + new_side.cases(),
                 old_side.reader().bytes_read() + new_side.reader().bytes_read());
  }
  // The matcher comes first: it may still hand over waiting cases, and the builder sorts only the
  // transitions it has received by then.
  matcher.Finish();
  builder.Finish();
  meter.Finish();

  c.most_waiting = most_waiting;
  c.case_mix_old = old_side.case_mix();
  c.case_mix_new = new_side.case_mix();
  c.old_file = old_side.Finish();
  c.new_file = new_side.Finish();
  const std::int64_t german = c.old_file.german_lines + c.new_file.german_lines;
  const std::int64_t french = c.old_file.french_lines + c.new_file.french_lines;
  // A tie, 0 to 0 included, gives 'D'.
  c.language = french > german ? 'F' : 'D';
  return c;
}

}  // namespace korval
