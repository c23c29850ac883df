/*
 * Packs codes into two-word keys and looks them up in open-addressed hash tables. Add files exact
 * codes and prefixes in separate tables and keeps the first-byte bits and the prefix lengths in
 * step with them; Find reads these two summaries to skip probes that cannot succeed. An exact
 * entry beats a prefix, a longer prefix beats a shorter one, and the lone "*" comes last.
 */
#include "grouper/code_table.h"

#include <algorithm>
#include <bit>

namespace korval {

namespace {

std::uint64_t Hash(const CodeKey& key) {
  std::uint64_t h = key.head * 0x9E3779B97F4A7C15ull;
  h ^= (h >> 29) ^ (static_cast<std::uint64_t>(key.tail) * 0xC2B2AE3D27D4EB4Full);
  return h ^ (h >> 32);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

CodeKey CodeKey::From(std::string_view code) {
  CodeKey key;
  const std::size_t n = code.size();
  for (std::size_t i = 0; i < n && i < 8; ++i)
    key.head |= static_cast<std::uint64_t>(static_cast<unsigned char>(Upper(code[i]))) << (8 * i);
  for (std::size_t i = 8; i < n && i < 10; ++i)
    key.tail |= static_cast<std::uint32_t>(static_cast<unsigned char>(Upper(code[i]))) << (8 * (i - 8));
  // The length keeps a real key from looking like a free slot, whose tail is 0. "e11" gives head
  // 0x313145 and tail 0x30000.
  key.tail |= static_cast<std::uint32_t>(n) << 16;
  return key;
}

CodeKey CodeKey::Prefix(int n) const {
  CodeKey key;
  // Shifting a 64-bit word by 64 is undefined, so from n = 8 on the head is taken whole. For
  // "E110" and n = 3 the mask keeps 24 bits, which gives the same key as From("E11").
  key.head = n >= 8 ? head : head & ((std::uint64_t{1} << (8 * n)) - 1);
  std::uint32_t bytes = tail & 0xFFFFu;
  if (n <= 8) {
    bytes = 0;
  } else if (n == 9) {
    bytes &= 0xFFu;
  }
  key.tail = bytes | (static_cast<std::uint32_t>(n) << 16);
  return key;
}

const CodeTable::Slot* CodeTable::FlatMap::Lookup(const CodeKey& key) const {
  if (slots.empty()) return nullptr;
  const std::size_t mask = slots.size() - 1;
  // The probe must end at a free slot, because Insert keeps at least half of the slots free.
  for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots[i];
    if (s.free()) return nullptr;
    if (s.Holds(key)) return &s;
  }
}

void CodeTable::FlatMap::Reserve(std::size_t entries) {
  // Keep the table at most half full so that probes stay short.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(4, 2 * entries));
  if (wanted <= slots.size()) return;
  std::vector<Slot> old = std::move(slots);
  slots.assign(wanted, Slot{});
  const std::size_t mask = wanted - 1;
  for (const Slot& s : old) {
    if (s.free()) continue;
    // The mask has changed, so the home slot of each entry is worked out anew.
    std::size_t i = Hash(CodeKey{s.head, s.tail}) & mask;
    while (!slots[i].free()) i = (i + 1) & mask;
    slots[i] = s;
  }
}

bool CodeTable::FlatMap::Insert(const CodeKey& key, std::uint8_t value) {
  if (Lookup(key) != nullptr) return false;
  // Reserve doubles its argument, so passing the slot count doubles the table; the first insertion
  // makes 16 slots.
  if ((count + 1) * 2 > slots.size()) Reserve(slots.empty() ? 8 : slots.size());
  const std::size_t mask = slots.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (!slots[i].free()) i = (i + 1) & mask;
  slots[i] = Slot{key.head, key.tail, value};
  ++count;
  return true;
}

void CodeTable::Reserve(std::size_t exact, std::size_t prefixes) {
  if (exact > 0) exact_.Reserve(exact_.count + exact);
  if (prefixes > 0) prefixes_.Reserve(prefixes_.count + prefixes);
}

bool CodeTable::Add(std::string_view code, bool prefix, std::uint8_t value) {
  if (prefix && code.empty()) {
    if (any_) return false;
    any_ = true;
    any_value_ = value;
    return true;
  }
  CodeKey key = CodeKey::From(code);
  if (!prefix) {
    if (!exact_.Insert(key, value)) return false;
    NoteFirstByte(key);
    return true;
  }
  if (!prefixes_.Insert(key, value)) return false;
  NoteFirstByte(key);
  prefix_lengths_ |= static_cast<std::uint16_t>(1u << key.length());
  return true;
}

bool CodeTable::Find(const CodeKey& key, std::uint8_t& value) const {
  if (key.empty()) return false;
  // No exact code and no non-empty prefix begins with this byte, so only "*" can still match.
  if (!MayHold(key)) {
    if (!any_) return false;
    value = any_value_;
    return true;
  }
  if (const Slot* s = exact_.Lookup(key)) {
    value = s->value;
    return true;
  }
  // Longest prefix first; only the lengths that the table holds are probed.
  for (int n = key.length(); n > 0; --n) {
    // With "E1*" and "E11*" in the table, "E110" skips length 4 and takes the value of "E11*" at
    // length 3.
    if ((prefix_lengths_ & (1u << n)) == 0) continue;
    if (const Slot* s = prefixes_.Lookup(key.Prefix(n))) {
      value = s->value;
      return true;
    }
  }
  if (any_) {
    value = any_value_;
    return true;
  }
  return false;
}

}  // namespace korval
