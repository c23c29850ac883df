#include "common/keyed_hash.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <random>

namespace korval {

namespace {

std::uint64_t LoadLittleEndian(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  // Two rounds per message word.
  void Compress(std::uint64_t m) {
    v3 ^= m;
    Round();
    Round();
    v0 ^= m;
  }
};

// A key from the system's random source; where it has none, from the clock and the places the
// system gave the program's data (weaker, but no program stops for want of it).
SipKey DrawKey() {
  SipKey key;
  try {
    std::random_device source;
    auto word = [&source] { return (std::uint64_t{source()} << 32) ^ std::uint64_t{source()}; };
    key.k0 = word();
    key.k1 = word();
  } catch (...) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    int here = 0;
    key.k0 = now ^ reinterpret_cast<std::uintptr_t>(&here);
    key.k1 = std::rotl(now, 29) ^ reinterpret_cast<std::uintptr_t>(&DrawKey);
  }
  return key;
}

}  // namespace

std::uint64_t SipHash24(std::string_view bytes, const SipKey& key) {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) s.Compress(LoadLittleEndian(p));
  // The last word: the bytes left over, and the length's low byte at the top.
  std::uint64_t last = std::uint64_t{bytes.size() & 0xFF} << 56;
  for (std::size_t i = 0; i < n; ++i)
    last |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  s.Compress(last);
  s.v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

const SipKey& ProcessHashKey() {
  static const SipKey key = DrawKey();
  return key;
}

}  // namespace korval
