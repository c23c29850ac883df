/*
 * Keeps each queue as a linked list of indexes into one vector, so that freed slots serve later
 * cases. A map from id to head and tail index finds the queue, and a chain stays in it only while
 * it holds a case. Step asks the other file's store before it puts a case into its own, so an id
 * never waits on both sides at once. Finish empties both stores.
 */
#include "report/compare_match.h"

#include <algorithm>

namespace korval {

void WaitingCases::Put(std::string_view id, const CompareCase& c) {
  std::uint32_t n;
  if (!free_.empty()) {
    n = free_.back();
    free_.pop_back();
    nodes_[n] = Node{c, kNone};
  } else {
    n = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(Node{c, kNone});
  }
  // One string member serves as the lookup key, so that its buffer is used again for the next id.
  key_.assign(id);
  Chain& chain = chains_[key_];
  if (chain.head == kNone) {
    chain.head = n;
  } else {
    nodes_[chain.tail].next = n;
  }
  chain.tail = n;
  ++count_;
}

bool WaitingCases::Take(std::string_view id, CompareCase& c) {
  if (count_ == 0) return false;
  key_.assign(id);
  auto it = chains_.find(key_);
  if (it == chains_.end()) return false;
  const std::uint32_t n = it->second.head;
  c = nodes_[n].c;
  // The case is copied out above, before its slot goes to free_ for the next Put to overwrite.
  it->second.head = nodes_[n].next;
  if (it->second.head == kNone) chains_.erase(it);
  free_.push_back(n);
  --count_;
  if (count_ == 0) {
    // Nothing waits: the store is given back, so that a long run of pairs keeps no memory.
    nodes_.clear();
    free_.clear();
  }
  return true;
}

std::vector<std::pair<std::string, CompareCase>> WaitingCases::TakeAll() {
  std::vector<std::pair<std::string, CompareCase>> all;
  all.reserve(count_);
  for (const auto& [id, chain] : chains_) {
    for (std::uint32_t n = chain.head; n != kNone; n = nodes_[n].next) {
      all.emplace_back(id, nodes_[n].c);
    }
  }
  std::sort(all.begin(), all.end(),
            [](const auto& a, const auto& b) { return a.second.line < b.second.line; });
  chains_.clear();
  nodes_.clear();
  free_.clear();
  count_ = 0;
  return all;
}

void CaseMatcher::Step(const std::string_view* old_id, const CompareCase* old_case,
                       const std::string_view* new_id, const CompareCase* new_case) {
  // The same cases in the same order: a pair at once.
  if (old_id != nullptr && new_id != nullptr && *old_id == *new_id && old_.empty() &&
      new_.empty()) {
    sink_.pair(*old_id, *old_case, *new_case);
    return;
  }
  // Equal ids also come here while anything waits. If old_ already holds an A, a step with A on
  // both sides queues this old A behind it, and the new file's A pairs with the earlier one.
  if (old_id != nullptr) {
    if (new_.Take(*old_id, partner_)) {
      sink_.pair(*old_id, *old_case, partner_);
    } else {
      old_.Put(*old_id, *old_case);
    }
  }
  if (new_id != nullptr) {
    if (old_.Take(*new_id, partner_)) {
      sink_.pair(*new_id, partner_, *new_case);
    } else {
      new_.Put(*new_id, *new_case);
    }
  }
}

void CaseMatcher::Finish() {
  for (const auto& [id, c] : old_.TakeAll()) sink_.only_old(id, c);
  for (const auto& [id, c] : new_.TakeAll()) sink_.only_new(id, c);
}

}  // namespace korval
