// Windows: file names, command lines and the engine's output are in the ANSI code page, as the
// "A" calls and the C runtime's narrow strings have them.
#include <windows.h>

#include "frontend/native_text.h"

namespace korval {

std::string DisplayText(std::string_view native) {
  if (native.empty()) return {};
  const int size = static_cast<int>(native.size());
  const int wide_size = ::MultiByteToWideChar(CP_ACP, 0, native.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, native.data(), size, wide.data(), wide_size);
  const int utf8_size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), utf8_size, nullptr,
                        nullptr);
  return utf8;
}

}  // namespace korval
