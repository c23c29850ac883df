// Pictures of windows on Windows, for "--screenshot" and the window's test driver.
#pragma once

#include <windows.h>

#include <string>

#include "frontend/png_writer.h"

namespace korval {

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
