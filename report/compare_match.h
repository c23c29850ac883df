// Pairs the cases of two result files by case id; where an id repeats in a file, its first case
// pairs with the other file's first case of that id, its second with the second, and so on.
//
// The files are read side by side. While both give the same id at the same place (the same
// cases grouped twice) a pair is made at once and nothing is kept. A case whose id differs waits
// in its file's queue for that id until the other file gives the id; waiting cases in the same
// queue are taken first come, first served, which pairs the k-th case of an id in one file with
// the k-th in the other. What still waits at the end is in one file only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/compare_case.h"

namespace korval {

// The cases of one file that wait for their partner, by case id, oldest first.
class WaitingCases {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  void Put(std::string_view id, const CompareCase& c);
  // Takes the oldest waiting case of `id` into `c`; false when none waits.
  bool Take(std::string_view id, CompareCase& c);
  // Every case still waiting with its id, ordered by line; the queue is spent.
  std::vector<std::pair<std::string, CompareCase>> TakeAll();

 private:
  struct Node {
    CompareCase c;
    std::uint32_t next = kNone;
  };
  struct Chain {
    std::uint32_t head = kNone;
    std::uint32_t tail = kNone;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::unordered_map<std::string, Chain> chains_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> free_;
  std::size_t count_ = 0;
  std::string key_;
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
  std::size_t waiting() const { return old_.size() + new_.size(); }

 private:
  MatchSink sink_;
  WaitingCases old_;
  WaitingCases new_;
  CompareCase partner_;
};

}  // namespace korval
