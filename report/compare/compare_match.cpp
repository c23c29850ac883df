#include "report/compare/compare_match.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/keyed_hash.h"

namespace korval {

namespace {

constexpr std::size_t kFirstSlots = 1024;
// The table grows before more than 5 of 8 slots are used: linear probing stays short.
constexpr std::size_t kMaxUsedEighths = 5;
// The ids' block is compacted when erased ids fill more than half of it and it is this large.
constexpr std::size_t kCompactFrom = std::size_t{1} << 16;

// The keyed hash of the id (common/keyed_hash.h): the ids come from outside files, and ids
// chosen to share a slot would otherwise make every look-up walk past all of them.
std::uint32_t HashId(std::string_view id) { return static_cast<std::uint32_t>(KeyedHash(id)); }

}  // namespace

WaitingCases::WaitingCases() : slots_(kFirstSlots) {}

std::uint64_t WaitingCases::LongIdAt(const Slot& s) const {
  std::uint64_t at;
  std::memcpy(&at, s.id.data(), sizeof at);
  return at;
}

std::string_view WaitingCases::IdOf(const Slot& s) const {
  if (s.id_size <= kInlineId) return {s.id.data(), s.id_size};
  return {ids_.data() + LongIdAt(s), s.id_size};
}

void WaitingCases::SetId(Slot& s, std::string_view id) {
  s.id_size = static_cast<std::uint32_t>(id.size());
  if (id.size() <= kInlineId) {
    std::memcpy(s.id.data(), id.data(), id.size());
    return;
  }
  const std::uint64_t at = ids_.size();
  std::memcpy(s.id.data(), &at, sizeof at);
  ids_.insert(ids_.end(), id.begin(), id.end());
}

void WaitingCases::Prefetch(std::string_view id) const {
  __builtin_prefetch(&slots_[HashId(id) & (slots_.size() - 1)]);
}

std::uint32_t WaitingCases::NewNode(CompareSide side, const CompareCase& c) {
  std::uint32_t n = free_;
  if (n != kNone) {
    free_ = NodeAt(n).next;
  } else {
    if (nodes_ / kNodesPerBlock == blocks_.size()) {
      blocks_.push_back(std::make_unique<Node[]>(kNodesPerBlock));
    }
    n = nodes_++;
  }
  Node& node = NodeAt(n);
  node.c = c;
  node.next = kNone;
  node.side = side;
  return n;
}

std::size_t WaitingCases::Find(std::string_view id, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].head != kNone) {
    const Slot& s = slots_[i];
    if (s.hash == hash && IdOf(s) == id) return i;
    i = (i + 1) & mask;
  }
  return i;
}

void WaitingCases::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.head == kNone) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].head != kNone) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void WaitingCases::Erase(std::size_t slot) {
  // Backward shift: every later slot of the probe run whose home lies at or before the hole
  // moves into it, so that no look-up stops early at the hole.
  const std::size_t mask = slots_.size() - 1;
  if (slots_[slot].id_size > kInlineId) dead_id_bytes_ += slots_[slot].id_size;
  std::size_t hole = slot;
  for (std::size_t j = (hole + 1) & mask; slots_[j].head != kNone; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash & mask;
    if (((j - home) & mask) >= ((j - hole) & mask)) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{};
  --used_;
  if (dead_id_bytes_ * 2 > ids_.size() && ids_.size() >= kCompactFrom) CompactIds();
}

void WaitingCases::CompactIds() {
  std::vector<char> live;
  live.reserve(ids_.size() - dead_id_bytes_);
  for (Slot& s : slots_) {
    if (s.head == kNone || s.id_size <= kInlineId) continue;
    const std::string_view id = IdOf(s);
    const std::uint64_t at = live.size();
    live.insert(live.end(), id.begin(), id.end());
    std::memcpy(s.id.data(), &at, sizeof at);
  }
  ids_.swap(live);
  dead_id_bytes_ = 0;
}

void WaitingCases::Clear() {
  // Every slot is free again; the blocks stay for the next cases that wait.
  ids_.clear();
  dead_id_bytes_ = 0;
  nodes_ = 0;
  free_ = kNone;
  count_ = 0;
}

bool WaitingCases::Match(CompareSide side, std::string_view id, const CompareCase& c,
                         CompareCase& partner) {
  const std::uint32_t hash = HashId(id);
  std::size_t i = Find(id, hash);
  if (slots_[i].head != kNone) {
    Slot& s = slots_[i];
    Node& head = NodeAt(s.head);
    if (head.side != side) {
      partner = head.c;
      const std::uint32_t taken = s.head;
      s.head = head.next;
      head.next = free_;
      free_ = taken;
      --count_;
      if (s.head == kNone) Erase(i);
      if (count_ == 0) Clear();
      return true;
    }
    const std::uint32_t n = NewNode(side, c);
    NodeAt(s.tail).next = n;
    s.tail = n;
    ++count_;
    return false;
  }
  if ((used_ + 1) * 8 > slots_.size() * kMaxUsedEighths) {
    Grow();
    i = Find(id, hash);
  }
  Slot& s = slots_[i];
  SetId(s, id);
  s.hash = hash;
  s.head = s.tail = NewNode(side, c);
  ++used_;
  ++count_;
  return false;
}

void WaitingCases::TakeAll(
    const std::function<void(CompareSide, std::string_view, const CompareCase&)>& f) {
  // (line, slot, node) of every waiting case of each file.
  struct Waiting {
    std::int64_t line;
    std::size_t slot;
    std::uint32_t node;
  };
  std::vector<Waiting> by_side[2];
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    for (std::uint32_t n = slots_[i].head; n != kNone; n = NodeAt(n).next) {
      const Node& node = NodeAt(n);
      by_side[node.side == CompareSide::kOld ? 0 : 1].push_back({node.c.line, i, n});
    }
  }
  for (CompareSide side : {CompareSide::kOld, CompareSide::kNew}) {
    std::vector<Waiting>& all = by_side[side == CompareSide::kOld ? 0 : 1];
    std::sort(all.begin(), all.end(),
              [](const Waiting& a, const Waiting& b) { return a.line < b.line; });
    for (const Waiting& w : all) f(side, IdOf(slots_[w.slot]), NodeAt(w.node).c);
  }
  slots_.assign(kFirstSlots, Slot{});
  used_ = 0;
  Clear();
  blocks_.clear();
  ids_.shrink_to_fit();
}

void CaseMatcher::Step(const std::string_view* old_id, const CompareCase* old_case,
                       const std::string_view* new_id, const CompareCase* new_case) {
  // The same cases in the same order: a pair at once.
  if (old_id != nullptr && new_id != nullptr && *old_id == *new_id && waiting_.empty()) {
    sink_.pair(*old_id, *old_case, *new_case);
    return;
  }
  if (old_id != nullptr && waiting_.Match(CompareSide::kOld, *old_id, *old_case, partner_)) {
    sink_.pair(*old_id, *old_case, partner_);
  }
  if (new_id != nullptr && waiting_.Match(CompareSide::kNew, *new_id, *new_case, partner_)) {
    sink_.pair(*new_id, partner_, *new_case);
  }
}

void CaseMatcher::Finish() {
  waiting_.TakeAll([this](CompareSide side, std::string_view id, const CompareCase& c) {
    if (side == CompareSide::kOld) {
      sink_.only_old(id, c);
    } else {
      sink_.only_new(id, c);
    }
  });
}

}  // namespace korval
