#include "common/keyed_hash.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korval {
namespace {

// The published SipHash-2-4 vectors: key 00 01 ... 0f, message 00 01 ... (n-1), the hash's bytes
// little-endian. Lengths around the 8-byte words: none, a part word, one word, two, many.
TEST(SipHash24, GivesThePublishedVectors) {
  struct Row {
    std::size_t length;
    std::array<unsigned char, 8> hash;
  } rows[] = {
      {0, {0x31, 0x0e, 0x0e, 0xdd, 0x47, 0xdb, 0x6f, 0x72}},
      {1, {0xfd, 0x67, 0xdc, 0x93, 0xc5, 0x39, 0xf8, 0x74}},
      {7, {0x37, 0xd1, 0x01, 0x8b, 0xf5, 0x00, 0x02, 0xab}},
      {8, {0x62, 0x24, 0x93, 0x9a, 0x79, 0xf5, 0xf5, 0x93}},
      {15, {0xe5, 0x45, 0xbe, 0x49, 0x61, 0xca, 0x29, 0xa1}},
      {16, {0xdb, 0x9b, 0xc2, 0x57, 0x7f, 0xcc, 0x2a, 0x3f}},
      {63, {0x72, 0x45, 0x06, 0xeb, 0x4c, 0x32, 0x8a, 0x95}},
  };
  const SipKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  for (const Row& r : rows) {
    std::string message;
    for (std::size_t i = 0; i < r.length; ++i) message.push_back(static_cast<char>(i));
    std::uint64_t expected = 0;
    for (int i = 7; i >= 0; --i) expected = (expected << 8) | r.hash[static_cast<std::size_t>(i)];
    EXPECT_EQ(SipHash24(message, key), expected) << "length " << r.length;
  }
}

// The process's key is drawn, not fixed: it is not the all-zero key, and it stays the same for
// the life of the process (the tables hashed with it are built and looked up under one key).
TEST(SipHash24, ProcessKeyIsDrawnOnceAndUsed) {
  const SipKey& key = ProcessHashKey();
  EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
  EXPECT_EQ(&ProcessHashKey(), &key);
  EXPECT_EQ(KeyedHash("C1"), SipHash24("C1", key));
  EXPECT_NE(KeyedHash("C1"), SipHash24("C1", SipKey{}));
  EXPECT_EQ(KeyedTextHash{}(std::string("C1")), static_cast<std::size_t>(KeyedHash("C1")));
}

}  // namespace
}  // namespace korval
