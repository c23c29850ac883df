#include "csv/csv_fields.h"

#include <array>
#include <cstring>

#include "common/byte_scan.h"
#include "common/terminal.h"
#include "lookup/cp1252.h"
#include "common/shown_text.h"

namespace korval {

namespace {

// Bytes that need more than a copy: quoting or conversion.
constexpr std::array<bool, 256> SpecialBytes() {
  std::array<bool, 256> t{};
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = true;
  t[','] = t['"'] = t['\r'] = t['\n'] = true;
  return t;
}
constexpr std::array<bool, 256> kSpecial = SpecialBytes();

// The UTF-8 form of each byte 0x80 to 0xFF, taken once from the code page's own conversion.
struct Utf8Forms {
  std::array<std::array<char, 3>, 128> bytes{};
  std::array<unsigned char, 128> length{};
  Utf8Forms() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char byte = static_cast<char>(b);
      std::string one;
      AppendCp1252AsUtf8(std::string_view(&byte, 1), one);
      std::size_t i = static_cast<std::size_t>(b - 0x80);
      length[i] = static_cast<unsigned char>(one.size());
      std::memcpy(bytes[i].data(), one.data(), one.size());
    }
  }
};

// As AppendCp1252AsUtf8, taking runs of plain ASCII whole.
void AppendUtf8(std::string_view text, std::string& out) {
  static const Utf8Forms kForms;
  while (!text.empty()) {
    std::size_t run = AsciiPrefixLength(text);
    out.append(text.data(), run);
    text.remove_prefix(run);
    if (text.empty()) break;
    std::size_t i = static_cast<unsigned char>(text[0]) - 0x80u;
    out.append(kForms.bytes[i].data(), kForms.length[i]);
    text.remove_prefix(1);
  }
}

// What a run of bytes needs beyond a copy.
struct RunNeeds {
  bool quote = false;
  bool convert = false;
};

RunNeeds NeedsOf(std::string_view run) {
  RunNeeds needs;
  std::size_t i = 0;
  if constexpr (kWordScan) {
    std::uint64_t high = 0, quote = 0;
    for (; i + 8 <= run.size(); i += 8) {
      std::uint64_t w = LoadWord(run.data() + i);
      high |= w & kByteHigh;
      quote |= MatchBits(w, ',') | MatchBits(w, '"') | MatchBits(w, '\r') | MatchBits(w, '\n');
    }
    needs.convert = high != 0;
    needs.quote = quote != 0;
  }
  for (; i < run.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(run[i]);
    if (!kSpecial[u]) continue;
    (u >= 0x80 ? needs.convert : needs.quote) = true;
  }
  return needs;
}

// Replaces every `from` in out[begin...] with `to` (both ASCII).
void ReplaceByte(std::string& out, std::size_t begin, char from, char to) {
  char* p = out.data();
  std::size_t i = begin, n = out.size();
  if constexpr (kWordScan) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w = ReplaceBytes(LoadWord(p + i), static_cast<unsigned char>(from),
                                     static_cast<unsigned char>(to));
      std::memcpy(p + i, &w, sizeof w);
    }
  }
  for (; i < n; ++i) {
    if (p[i] == from) p[i] = to;
  }
}

// Appends `run` with its separators made commas when it holds no byte to quote or convert, in
// one pass; false (and `out` as it was) otherwise.
bool AppendPlainRun(std::string_view run, char separator, std::string& out) {
  const std::size_t from = out.size(), n = run.size();
  out.resize(from + n);
  char* dst = out.data() + from;
  const unsigned char sep = static_cast<unsigned char>(separator);
  std::size_t i = 0;
  if constexpr (kWordScan) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w = LoadWord(run.data() + i);
      if (((w & kByteHigh) | MatchBits(w, ',') | MatchBits(w, '"') | MatchBits(w, '\r') |
           MatchBits(w, '\n')) != 0) {
        out.resize(from);
        return false;
      }
      w = ReplaceBytes(w, sep, ',');
      std::memcpy(dst + i, &w, sizeof w);
    }
  }
  for (; i < n; ++i) {
    unsigned char u = static_cast<unsigned char>(run[i]);
    if (kSpecial[u]) {
      out.resize(from);
      return false;
    }
    dst[i] = u == sep ? ',' : run[i];
  }
  return true;
}

// `cp1252` with its control bytes shown as "\x1b": those below 0x20 but TAB, and the five bytes
// the code page leaves undefined, which become the controls U+0081 ... U+009D in UTF-8.
std::string ShownControls(std::string_view cp1252) {
  std::string shown;
  shown.reserve(cp1252.size());
  for (char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      AppendByteEscape(b, shown);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

// `text` in UTF-8, each '"' doubled, as inside a quoted field.
void AppendUtf8DoublingQuotes(std::string_view text, std::string& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '"') {
      AppendUtf8(text.substr(start, i - start), out);
      if (i < text.size()) out.append("\"\"");
      start = i + 1;
    }
  }
}

}  // namespace

CsvDialect DialectFor(const std::string& path, const CsvDialect& dialect) {
  CsvDialect d = dialect;
  d.show_controls = path == "-" && StandardOutputIsTerminal();
  return d;
}

bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  if (c != '=' && c != '+' && c != '-' && c != '@' && c != '\t' && c != '\r') return false;
  if (c != '+' && c != '-') return true;
  // A signed number: digits with at most one decimal point, at least one digit.
  std::string_view rest = text.substr(1);
  bool digit = false, point = false;
  for (char d : rest) {
    if (d >= '0' && d <= '9') {
      digit = true;
    } else if (d == '.' && !point) {
      point = true;
    } else {
      return true;
    }
  }
  return !digit;
}

void AppendCsvField(std::string_view text, std::string& out, const CsvDialect& dialect) {
  if (dialect.show_controls) {
    CsvDialect d = dialect;
    d.show_controls = false;
    AppendCsvField(ShownControls(text), out, d);
    return;
  }
  if (dialect.separator == ',' && !dialect.guard_formulas) {
    AppendCsvField(text, out);
    return;
  }
  const bool guard = dialect.guard_formulas && LooksLikeFormula(text);
  bool quote = false;
  for (char c : text) {
    if (c == dialect.separator || c == '"' || c == '\r' || c == '\n') {
      quote = true;
      break;
    }
  }
  if (quote) out.push_back('"');
  if (guard) out.push_back('\'');
  AppendUtf8DoublingQuotes(text, out);
  if (quote) out.push_back('"');
}

void AppendCsvField(std::string_view text, std::string& out) {
  RunNeeds needs = NeedsOf(text);
  if (!needs.quote) {
    if (needs.convert) {
      AppendUtf8(text, out);
    } else {
      out.append(text);
    }
    return;
  }
  out.push_back('"');
  AppendUtf8DoublingQuotes(text, out);
  out.push_back('"');
}

void AppendCsvRun(std::string_view run, char separator, std::string& out) {
  if (AppendPlainRun(run, separator, out)) return;
  RunNeeds needs = NeedsOf(run);
  if (needs.quote) {
    // A field to quote: field by field.
    for (;;) {
      std::size_t end = run.find(separator);
      AppendCsvField(run.substr(0, end), out);
      if (end == std::string_view::npos) return;
      out.push_back(',');
      run.remove_prefix(end + 1);
    }
  }
  // Texts with umlauts: the run converted to UTF-8, separators made commas. The separators are
  // ASCII and come through the conversion unchanged.
  std::size_t from = out.size();
  if (needs.convert) {
    AppendUtf8(run, out);
  } else {
    out.append(run);
  }
  ReplaceByte(out, from, separator, ',');
}

void AppendUtf8CsvField(std::string_view utf8, std::string& out) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(utf8);
    return;
  }
  out.push_back('"');
  for (char c : utf8) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace korval
