// Code tables of the stand-in grouper: diagnosis and procedure codes (at most 10 bytes, the width
// of a code in the grouper record) mapped to a small value, by exact code or by prefix. Lookups
// never allocate; the grouper runs millions of them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korval {

inline constexpr int kMaxCodeLength = 10;

// A code of 1 to 10 bytes, ASCII letters folded to upper case, packed for hashing. The empty key
// (length 0) stands for "no code".
struct CodeKey {
  std::uint64_t head = 0;  // bytes 1 to 8
  std::uint32_t tail = 0;  // bytes 9 and 10, then the length in bits 16 to 23

  // REQUIRES: code.size() <= kMaxCodeLength.
  static CodeKey From(std::string_view code);
  int length() const { return static_cast<int>(tail >> 16); }
  bool empty() const { return length() == 0; }
  // The key of the first `n` bytes. REQUIRES: 0 < n <= length().
  CodeKey Prefix(int n) const;
  bool operator==(const CodeKey&) const = default;
};

// Code patterns with a value each: exact codes ("E110") and prefixes ("E11*"; "*" alone is the
// prefix of every non-empty code).
class CodeTable {
 public:
  // False when the same pattern is already in the table (the table is unchanged).
  // REQUIRES: 1 <= code.size() <= kMaxCodeLength, or code empty with prefix true.
  bool Add(std::string_view code, bool prefix, std::uint8_t value);
  // Makes room for `exact` exact codes and `prefixes` prefixes at once, before they are added.
  void Reserve(std::size_t exact, std::size_t prefixes);

  // The value of the exact entry for `key`; else of its longest prefix entry. False when neither
  // exists or `key` is empty.
  bool Find(const CodeKey& key, std::uint8_t& value) const;
  bool Matches(const CodeKey& key) const {
    std::uint8_t v;
    return Find(key, v);
  }
  bool empty() const { return exact_.count == 0 && prefixes_.count == 0 && !any_; }
  // False when no code that begins with byte `b` can match (a cheap test before any lookup).
  bool MayMatchFirstByte(unsigned char b) const {
    return any_ || ((first_bytes_[b >> 6] >> (b & 63u)) & 1u) != 0;
  }

 private:
  // Open addressing with linear probing; the empty key (length 0) marks a free slot. A slot is
  // the key's two words and the value in 16 bytes.
  struct Slot {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::uint8_t value = 0;
    bool Holds(const CodeKey& key) const { return head == key.head && tail == key.tail; }
    bool free() const { return tail == 0; }
  };
  struct FlatMap {
    std::vector<Slot> slots;
    std::size_t count = 0;
    const Slot* Lookup(const CodeKey& key) const;
    bool Insert(const CodeKey& key, std::uint8_t value);
    // Room for `entries` entries without growing, the table at most half full.
    void Reserve(std::size_t entries);
  };

  // Bit b set when some entry begins with byte b: most codes are refused by one bit test
  // (the rule lists are mostly chapters of their own letters).
  void NoteFirstByte(const CodeKey& key) {
    const unsigned b = static_cast<unsigned>(key.head & 0xFFu);
    first_bytes_[b >> 6] |= std::uint64_t{1} << (b & 63u);
  }
  bool MayHold(const CodeKey& key) const {
    const unsigned b = static_cast<unsigned>(key.head & 0xFFu);
    return (first_bytes_[b >> 6] >> (b & 63u)) & 1u;
  }

  std::uint64_t first_bytes_[4] = {0, 0, 0, 0};
  FlatMap exact_;
  FlatMap prefixes_;
  std::uint16_t prefix_lengths_ = 0;  // bit n set when a prefix of length n is in the table
  bool any_ = false;                  // "*" alone
  std::uint8_t any_value_ = 0;
};

}  // namespace korval
