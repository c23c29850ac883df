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

// The same for a UTF-8 text (a report's), which holds one more kind of control: the characters
// U+0080 to U+009F, which a terminal acts on as on ESC (U+009B starts a control sequence, U+009D
// an operating system command). Code page 1252's five undefined bytes 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D become them, so each is written as "\x" and the two hex digits of that byte.
std::string ShownUtf8Text(std::string_view utf8);

// Appends `byte` as "\x" and two hex digits.
void AppendByteEscape(unsigned char byte, std::string& out);

}  // namespace korval
