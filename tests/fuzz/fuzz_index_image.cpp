// The lookup image of an index file past its checksum: the fuzzer's bytes are made an image (its
// name, layout version and size put in the header, its checksum computed), so that every input
// reaches the checks that stand between a checksum-valid image and the lookups. An image that
// passes them is asked every question the engine asks: every row's key, each column of it (and
// columns beyond its last), keys that are near misses, every list name and the list sets of every
// code its list keys name. A lookup that does not end is a finding through the time-out per input.
// Input: image bytes (seeds: the images of small index files built by inxtool, and of dom.inx).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "lookup/index_image.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using korval::IndexImage;
using korval::RowView;

// The header's name and layout version, as a reader wants them.
constexpr char kImageName[8] = {'K', 'V', 'X', 'I', 'M', 'A', 'G', 'E'};
constexpr std::size_t kVersionField = 8;

[[noreturn]] void Finding(const char* what, std::string_view key) {
  std::fprintf(stderr, "index image: %s (key '%.*s')\n", what, static_cast<int>(key.size()),
               key.data());
  std::abort();
}

// Finds `key`, checks that what was found is that key's row, and copies out every column as a
// lookup does (so that the sanitizer sees each byte read).
void Ask(const IndexImage& image, std::string_view key) {
  RowView row;
  if (!image.Find(key, row)) return;
  if (row.key() != key) Finding("a lookup found another key's row", key);
  std::string text;
  for (std::int64_t c = -1; c <= std::int64_t{row.column_count()} + 1; ++c) {
    text.assign(row.Column(c));
  }
}

// The list questions of a key "prefix_name_code", as the SPG rules ask them.
void AskLists(const IndexImage& image, std::string_view key) {
  const std::size_t last = key.rfind('_');
  if (last == std::string_view::npos || last == 0) return;
  const std::size_t before = key.rfind('_', last - 1);
  if (before == std::string_view::npos) return;
  const std::string_view prefix = key.substr(0, before);
  image.ListId(key.substr(before + 1, last - before - 1));
  image.ListBits(prefix, key.substr(last + 1));
  image.ListBits(prefix, "NOSUCHCODE");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t image_size = (std::max(size, korval::kImageHeaderSize) + 7) / 8 * 8;
  auto storage = std::make_unique<std::uint64_t[]>(image_size / 8);
  char* image_bytes = reinterpret_cast<char*>(storage.get());
  if (size > 0) std::memcpy(image_bytes, data, size);
  std::memcpy(image_bytes, kImageName, sizeof kImageName);
  const std::uint32_t version = korval::kImageVersion;
  const std::uint32_t claimed = static_cast<std::uint32_t>(image_size);
  std::memcpy(image_bytes + kVersionField, &version, 4);
  std::memcpy(image_bytes + korval::kImageSizeField, &claimed, 4);
  korval::SealImage(image_bytes, image_size);

  IndexImage image;
  std::string error;
  if (!image.Adopt(std::move(storage), image_size, error)) return 0;

  std::size_t rows = 0;
  image.ForEachRow([&](const RowView& row) {
    ++rows;
    const std::string key(row.key());
    Ask(image, key);
    Ask(image, key + "x");
    Ask(image, std::string_view(key).substr(0, key.size() - 1));
    AskLists(image, key);
  });
  if (rows != image.row_count()) Finding("the walk did not reach every row", {});
  // A walk that stops early, as the key-prefix search does.
  image.ForEachRow([](const RowView&) { return false; });
  for (const char* name : {"Lcdef", "Tdelic", "", "L0"}) image.ListId(name);
  image.ListBits("", "");
  Ask(image, "");
  return 0;
}
