// Text the system hands to programs (file names, command lines, what the engine writes) made
// fit for the window: UTF-8. `native_text_posix.cpp` implements it for Linux, where those bytes
// are UTF-8 already; `native_text_win32.cpp` for Windows, where they are in the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace korval {

// `native` as UTF-8 text.
std::string DisplayText(std::string_view native);

}  // namespace korval
