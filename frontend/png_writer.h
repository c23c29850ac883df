// Pictures of the window as PNG files, without a further library: the pixels go into the file
// uncompressed (zlib's stored blocks), which every PNG reader takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korval {

// A picture: `height` rows of `width` pixels, top row first, each pixel red, green, blue.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes
};

// The PNG file of `image` (8-bit truecolour, no interlace). REQUIRES: pixels holds
// width * height * 3 bytes and both sides are at least 1.
std::string PngBytes(const RgbImage& image);

// Writes PngBytes(image) to `path`; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);

}  // namespace korval
