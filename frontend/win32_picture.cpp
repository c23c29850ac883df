#include "frontend/win32_picture.h"

#include <fstream>

// stb's image writer, under its public-domain choice of licence; the file itself is written
// below with the standard library, as the rest of the window writes its files.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace korval {

namespace {

// Collects what stb's writer hands out into a string.
void AppendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

// The pixels of the bitmap selected into `dc`, `width` by `height`, top row first.
RgbImage PixelsOf(HDC dc, HBITMAP bitmap, int width, int height) {
  RgbImage image;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::string bgra(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, '\0');
  if (::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgra.data(), &info, DIB_RGB_COLORS) !=
      height) {
    return image;
  }
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0, o = 0; i < bgra.size(); i += 4, o += 3) {
    image.pixels[o] = static_cast<std::uint8_t>(bgra[i + 2]);
    image.pixels[o + 1] = static_cast<std::uint8_t>(bgra[i + 1]);
    image.pixels[o + 2] = static_cast<std::uint8_t>(bgra[i]);
  }
  return image;
}

// Draws into a bitmap of `width` by `height` with `draw`, and returns its pixels.
template <typename Draw>
RgbImage Picture(int width, int height, Draw draw) {
  RgbImage image;
  if (width <= 0 || height <= 0) return image;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const bool drawn = draw(memory, screen);
  ::SelectObject(memory, old);
  if (drawn) image = PixelsOf(memory, bitmap, width, height);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return image;
}

}  // namespace

std::string PngBytes(const RgbImage& image) {
  std::string png;
  if (stbi_write_png_to_func(AppendTo, &png, image.width, image.height, 3, image.pixels.data(),
                             image.width * 3) == 0) {
    png.clear();
  }
  return png;
}

bool WritePng(const std::string& path, const RgbImage& image) {
  const std::string bytes = PngBytes(image);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

void PaintPendingWindows() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

RgbImage CaptureWindow(HWND window) {
  RECT rc;
  if (!::GetWindowRect(window, &rc)) return {};
  return Picture(rc.right - rc.left, rc.bottom - rc.top,
                 [window](HDC memory, HDC) { return ::PrintWindow(window, memory, 0) != FALSE; });
}

RgbImage CaptureScreen(const RECT& area) {
  return Picture(area.right - area.left, area.bottom - area.top, [&area](HDC memory, HDC screen) {
    return ::BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left,
                    area.top, SRCCOPY) != FALSE;
  });
}

bool SaveWindowPicture(HWND window, const std::string& path) {
  // On top of the others, painted whole, then taken from the screen: the controls draw
  // themselves there as the user sees them.
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PaintPendingWindows();
  ::GdiFlush();
  RECT area;
  if (!::GetWindowRect(window, &area)) return false;
  const RgbImage image = CaptureScreen(area);
  return image.width > 0 && WritePng(path, image);
}

}  // namespace korval
