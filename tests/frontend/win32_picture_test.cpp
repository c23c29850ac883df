// The PNG files of the window's pictures: a reader gets back the pixels row by row, in the order
// red, green, blue, whatever the size of the picture.
#include "frontend/win32_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace korval {
namespace {

TEST(PngFile, DecodesToItsPixels) {
  // A single pixel, and a picture whose rows are not a multiple of four bytes.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{301, 200}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    RgbImage image{width, height, {}};
    for (int i = 0; i < width * height * 3; ++i)
      image.pixels.push_back(static_cast<std::uint8_t>(i * 7 + i / 1000));
    const std::string png = PngBytes(image);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    int read_width = 0;
    int read_height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(
        reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()),
        &read_width, &read_height, &channels, 0);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(read_width, width);
    EXPECT_EQ(read_height, height);
    EXPECT_EQ(channels, 3);
    const std::string decoded(reinterpret_cast<const char*>(pixels), image.pixels.size());
    stbi_image_free(pixels);
    EXPECT_EQ(decoded, std::string(image.pixels.begin(), image.pixels.end()));
  }
}

}  // namespace
}  // namespace korval
