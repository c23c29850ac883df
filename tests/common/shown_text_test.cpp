#include "common/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korval {
namespace {

// Messages show code page 1252 text, the reports UTF-8 text: both escape the controls a terminal
// acts on, and leave every other character as it is.
TEST(ShownText, EscapesTheControlsATerminalActsOn) {
  struct Row {
    std::string text;
    std::string shown;       // ShownText: code page 1252 bytes
    std::string shown_utf8;  // ShownUtf8Text: UTF-8
  } rows[] = {
      {"C1", "C1", "C1"},
      {"a\tb", "a\tb", "a\tb"},
      {"\x1B[2J\x07\r\n", "\\x1b[2J\\x07\\x0d\\x0a", "\\x1b[2J\\x07\\x0d\\x0a"},
      {std::string("\0x", 2), "\\x00x", "\\x00x"},
      // U+0081, U+009D and U+009F in UTF-8; raw code page 1252 bytes stay as they are.
      {"\xC2\x81\xC2\x9D\xC2\x9F", "\xC2\x81\xC2\x9D\xC2\x9F", "\\x81\\x9d\\x9f"},
      // U+00A0, U+00C0 and the euro sign are characters; a lone 0xC2 at the end no control.
      {"\xC2\xA0\xC3\x80\xE2\x82\xAC\xC2", "\xC2\xA0\xC3\x80\xE2\x82\xAC\xC2",
       "\xC2\xA0\xC3\x80\xE2\x82\xAC\xC2"},
      {"\x7F", "\x7F", "\x7F"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ShownText(r.text), r.shown) << testing::PrintToString(r.text);
    EXPECT_EQ(ShownUtf8Text(r.text), r.shown_utf8) << testing::PrintToString(r.text);
  }
}

}  // namespace
}  // namespace korval
