// Pictures of windows on Windows, for "--screenshot" and the window's test driver.
#pragma once

#include <windows.h>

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

// The PNG file of `image` (8-bit truecolour), written by stb's image writer. REQUIRES: pixels
// holds width * height * 3 bytes and both sides are at least 1.
std::string PngBytes(const RgbImage& image);

// Writes PngBytes(image) to `path`; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);

// Lets the windows of this thread paint what is pending.
void PaintPendingWindows();

// `window` with its frame as it draws itself (PrintWindow), whatever covers it on the screen.
RgbImage CaptureWindow(HWND window);
// What the screen shows in `area` (screen coordinates): windows together with their dialogs.
RgbImage CaptureScreen(const RECT& area);

// Paints what is pending and writes CaptureWindow(window) to `path` as PNG; false when the
// picture cannot be taken or written.
bool SaveWindowPicture(HWND window, const std::string& path);

}  // namespace korval
