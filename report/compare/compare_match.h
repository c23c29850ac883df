// Pairs the cases of two result files by case id; where an id repeats in a file, its first case
// pairs with the other file's first case of that id, its second with the second, and so on.
//
// The files are read side by side. While both give the same id at the same place (the same
// cases grouped twice) a pair is made at once and nothing is kept. A case whose id differs waits
// for that id until the other file gives it; waiting cases of one id are taken first come, first
// served, which pairs the k-th case of an id in one file with the k-th in the other. What still
// waits at the end is in one file only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/compare/compare_case.h"

namespace korval {

enum class CompareSide : std::uint8_t { kOld, kNew };

// The cases that wait for their partner, by case id. The cases of one id wait in one file only:
// a case whose id waits in the other file is its partner and is taken, never put. So one entry
// per id holds the file and the chain of its cases, oldest first.
//
// Built for millions of waiting cases (two files in different orders): the ids are in a flat
// table (open addressing, linear probing) of plain entries that hold a short id's bytes
// themselves (a longer id's stand in one shared block), the cases in blocks of a pool that reuses
// the places of taken cases. Nothing is allocated per case. With millions waiting, a look-up
// costs mostly the wait for its entry from memory: Prefetch asks for it ahead. The slots are
// chosen by a keyed hash, so that no file can pick ids that crowd one slot; the cases come out
// by their lines, never in the slots' order.
class WaitingCases {
 public:
  WaitingCases();
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // The case of `side` with `id`: when the oldest waiting case of `id` is in the other file it
  // is taken into `partner` and true is returned; otherwise `c` waits and false is returned.
  bool Match(CompareSide side, std::string_view id, const CompareCase& c, CompareCase& partner);
  // Starts loading the entry where `id` would be, for a Match soon after.
  void Prefetch(std::string_view id) const;

  // Hands every case still waiting to `f(side, id, case)`, old file first, each file by line;
  // the store is spent.
  void TakeAll(const std::function<void(CompareSide, std::string_view, const CompareCase&)>& f);

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::size_t kInlineId = 16;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t head = kNone;  // kNone: the slot is free
    std::uint32_t tail = kNone;
    std::uint32_t id_size = 0;
    // An id of up to kInlineId bytes; a longer one's offset in ids_.
    std::array<char, kInlineId> id{};
  };
  struct Node {
    CompareCase c;
    std::uint32_t next = kNone;  // the next case of the id, or the next free node
    CompareSide side = CompareSide::kOld;
  };
  static constexpr std::size_t kNodesPerBlock = std::size_t{1} << 14;

  Node& NodeAt(std::uint32_t n) { return blocks_[n / kNodesPerBlock][n % kNodesPerBlock]; }
  std::uint32_t NewNode(CompareSide side, const CompareCase& c);
  std::string_view IdOf(const Slot& s) const;
  std::uint64_t LongIdAt(const Slot& s) const;
  void SetId(Slot& s, std::string_view id);
  // The slot of `id`, or the free slot where it would go.
  std::size_t Find(std::string_view id, std::uint32_t hash) const;
  void Grow();
  void Erase(std::size_t slot);
  // Moves the long ids of the used slots to the front of ids_, dropping the bytes of erased ids.
  void CompactIds();
  void Clear();

  std::vector<Slot> slots_;  // a power of two, at most kMaxLoad used
  std::size_t used_ = 0;
  std::vector<char> ids_;  // the ids longer than kInlineId
  std::size_t dead_id_bytes_ = 0;
  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::uint32_t nodes_ = 0;  // nodes handed out of the blocks so far
  std::uint32_t free_ = kNone;
  std::size_t count_ = 0;
};

// Receives the pairs and the cases of one side; `id` is valid during the call only.
struct MatchSink {
  std::function<void(std::string_view id, const CompareCase& old_case,
                     const CompareCase& new_case)>
      pair;
  std::function<void(std::string_view id, const CompareCase& c)> only_old;
  std::function<void(std::string_view id, const CompareCase& c)> only_new;
};

class CaseMatcher {
 public:
  explicit CaseMatcher(MatchSink sink) : sink_(std::move(sink)) {}
  // One step of the side-by-side reading: the next case of each file, either may be missing
  // when its file has ended.
  void Step(const std::string_view* old_id, const CompareCase* old_case,
            const std::string_view* new_id, const CompareCase* new_case);
  // Hands on what still waits, old file first, each by line.
  void Finish();
  // Cases waiting now (for the largest number, a measure of how far the orders differ).
  std::size_t waiting() const { return waiting_.size(); }
  // A hint: `id` is about to be stepped.
  void Prefetch(std::string_view id) const {
    if (!waiting_.empty()) waiting_.Prefetch(id);
  }

 private:
  MatchSink sink_;
  WaitingCases waiting_;
  CompareCase partner_;
};

}  // namespace korval
