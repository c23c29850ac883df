// The PNG files of the window's pictures: chunks with their checksums, and pixels that a reader
// of stored deflate blocks gets back row by row.
#include "frontend/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korval {
namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The bytes that the stored deflate blocks of the zlib stream `z` carry.
std::string Unstored(const std::string& z) {
  std::string raw;
  std::size_t at = 2;  // after the zlib header
  for (;;) {
    const bool last = (z.at(at) & 1) != 0;
    EXPECT_EQ(z[at] & 6, 0) << "not a stored block";
    const std::size_t n = static_cast<std::uint8_t>(z.at(at + 1)) |
                          static_cast<std::size_t>(static_cast<std::uint8_t>(z.at(at + 2))) << 8;
    const std::size_t check = static_cast<std::uint8_t>(z.at(at + 3)) |
                              static_cast<std::size_t>(static_cast<std::uint8_t>(z.at(at + 4)))
                                  << 8;
    EXPECT_EQ(n ^ 0xFFFF, check);
    raw += z.substr(at + 5, n);
    at += 5 + n;
    if (last) break;
  }
  EXPECT_EQ(at + 4, z.size());  // the Adler-32 sum ends the stream
  return raw;
}

TEST(PngWriter, ChunksAndPixels) {
  // Big enough for several stored blocks (a block carries at most 65535 bytes).
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{300, 200}}) {
    SCOPED_TRACE(width);
    RgbImage image{width, height, {}};
    for (int i = 0; i < width * height * 3; ++i)
      image.pixels.push_back(static_cast<std::uint8_t>(i * 7));
    const std::string png = PngBytes(image);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::string idat;
    std::string types;
    for (std::size_t at = 8; at < png.size();) {
      const std::uint32_t length = BigEndian(png, at);
      const std::string type = png.substr(at + 4, 4);
      types += type + " ";
      if (type == "IHDR") {
        EXPECT_EQ(BigEndian(png, at + 8), static_cast<std::uint32_t>(width));
        EXPECT_EQ(BigEndian(png, at + 12), static_cast<std::uint32_t>(height));
        EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\0\0\0", 5));
      }
      if (type == "IDAT") idat += png.substr(at + 8, length);
      // IEND has no data; its checksum is the one every PNG file ends with.
      if (type == "IEND") {
        EXPECT_EQ(BigEndian(png, at + 8), 0xAE426082u);
      }
      at += 12 + length;
    }
    EXPECT_EQ(types, "IHDR IDAT IEND ");

    std::string rows;
    for (int y = 0; y < height; ++y) {
      rows.push_back('\0');  // no filter
      rows.append(reinterpret_cast<const char*>(image.pixels.data()) + y * width * 3, width * 3);
    }
    EXPECT_EQ(Unstored(idat), rows);
  }
}

}  // namespace
}  // namespace korval
