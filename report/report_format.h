// Small formatting helpers of the reports: shares, column padding, and the escapes of HTML and
// JSON text. Figures are written with GroupThousands (common/number_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korval {

// `part` of `whole` in percent with one decimal ("12.5 %"); "-" when `whole` is 0.
std::string Percent(std::int64_t part, std::int64_t whole);
// Number of characters (code points) of a UTF-8 text, for aligning columns.
std::size_t DisplayWidth(std::string_view utf8);
// `text` padded with blanks to `width` characters, on the left when `right` is true.
std::string Pad(std::string_view utf8, std::size_t width, bool right);

// Text with &, <, >, " and ' escaped for HTML text and attribute values, and its control
// characters (C0 but TAB, and U+0080 to U+009F) shown as "\x1b" as the text report shows them: a
// page may go to a terminal (--html=-), and a browser shows them as nothing at all.
std::string HtmlEscape(std::string_view utf8);
// Text as a JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);
// A number for JSON with `decimals` decimals ("." as decimal point, no grouping).
std::string JsonNumber(double value, int decimals);

}  // namespace korval
