/*
 * An open-addressed hash table with linear probing: Add walks from a fingerprint's home slot to
 * its match or the first free slot, and Grow and Reserve both resize through Rebuild.
 */
#include "engine/case_id_set.h"

#include "common/keyed_hash.h"

namespace korval {

namespace {

constexpr std::size_t kFirstSlots = 1024;

}  // namespace

std::int64_t CaseIdSet::Add(std::string_view id, std::int64_t line) {
  // Keeps half the slots free so the probe below must end; with 1024 slots, an Add after 512
  // stored identifiers doubles them first.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::uint64_t f = KeyedHash(id);
  // Masking needs a power-of-two slot count, which doubling from kFirstSlots preserves.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(f) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.line == 0) {
      slot = {f, line};
      ++used_;
      return 0;
    }
    if (slot.fingerprint == f) return slot.line;
  }
}

void CaseIdSet::Grow() { Rebuild(slots_.empty() ? kFirstSlots : slots_.size() * 2); }

void CaseIdSet::Reserve(std::size_t ids) {
  // For 1000 identifiers this gives 2048 slots.
  std::size_t slots = kFirstSlots;
  while (slots / 2 < ids) slots *= 2;
  if (slots > slots_.size()) Rebuild(slots);
}

void CaseIdSet::Rebuild(std::size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.line == 0) continue;
    // Places depend on the mask, so each entry is probed afresh; stored fingerprints are distinct
    // and need no comparison.
    std::size_t i = static_cast<std::size_t>(s.fingerprint) & mask;
    while (slots_[i].line != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace korval
