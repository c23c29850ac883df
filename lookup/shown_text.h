// Texts as the programs show them in their messages and text reports. A message may carry bytes
// taken from an input, a table or a result file (a case id, a value, a key, a file name): a
// control byte among them (ESC and the other C0 bytes but TAB) would drive the terminal that
// shows it, so it is shown as "\x1b" instead. Every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace korval {

// `text` with every control byte below 0x20 but TAB written as "\x" and two hex digits.
std::string ShownText(std::string_view text);

}  // namespace korval
