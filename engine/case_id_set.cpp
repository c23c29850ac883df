#include "engine/case_id_set.h"

#include <cstring>

namespace korval {

namespace {

constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ull;
constexpr int kShift = 47;
constexpr std::size_t kFirstSlots = 1024;

}  // namespace

std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (bytes.size() * kMultiplier);
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t k;
    std::memcpy(&k, p, 8);
    k *= kMultiplier;
    k ^= k >> kShift;
    k *= kMultiplier;
    h ^= k;
    h *= kMultiplier;
  }
  if (n > 0) {
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
      k |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h ^= k;
    h *= kMultiplier;
  }
  h ^= h >> kShift;
  h *= kMultiplier;
  h ^= h >> kShift;
  return h;
}

std::int64_t CaseIdSet::Add(std::string_view id, std::int64_t line) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::uint64_t f = Fingerprint(id);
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
    std::size_t i = static_cast<std::size_t>(s.fingerprint) & mask;
    while (slots_[i].line != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace korval
