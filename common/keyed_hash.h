// Hashes of texts that come from outside files (case identifiers), for the hash tables that hold
// them. A fixed hash can be run backwards: whoever writes the file can choose thousands of ids
// that fall into one slot, and a table that then probes past all of them takes quadratic time.
// These hashes are SipHash-2-4 under a key drawn at random once per process: without the key no
// one can tell which ids collide. Nothing a program writes may depend on the key: a table hashed
// so is looked up, never walked in its slots' order into an output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korval {

// A 128-bit SipHash key: k0 and k1 are the key's bytes 0 to 7 and 8 to 15, read little-endian.
struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-2-4 of `bytes` under `key`, 64-bit output.
std::uint64_t SipHash24(std::string_view bytes, const SipKey& key);

// The key of this process, drawn from the system's random source at its first use.
const SipKey& ProcessHashKey();

// SipHash24 under the process's key.
inline std::uint64_t KeyedHash(std::string_view bytes) {
  return SipHash24(bytes, ProcessHashKey());
}

// The hasher of an unordered container keyed by such texts.
struct KeyedTextHash {
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(KeyedHash(text));
  }
};

}  // namespace korval
