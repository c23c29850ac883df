#include "report/csv_output.h"

#include <array>
#include <cstring>
#include <utility>

#include "common/shown_text.h"
#include "common/terminal.h"
#include "lookup/cp1252.h"
#include "report/byte_scan.h"
#include "report/result_layout.h"

namespace korval {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The columns after the fields: what the report made of the case.
constexpr std::string_view kStatusColumn = "Status";
constexpr std::string_view kOutlierColumn = "OutlierClass";
constexpr std::string_view kLabelColumn = "SpgLabel";
constexpr std::string_view kWeightColumn = "CaseMixWeight";
constexpr std::string_view kFindingsColumn = "Findings";
constexpr std::string_view kRevenueColumn = "Revenue";  // with a base rate
// Short layouts: whether the row is a case line or one of its variants.
constexpr std::string_view kRecordColumn = "Record";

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
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '"') {
      AppendUtf8(text.substr(start, i - start), out);
      if (i < text.size()) out.append("\"\"");
      start = i + 1;
    }
  }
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
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '"') {
      AppendUtf8(text.substr(start, i - start), out);
      if (i < text.size()) out.append("\"\"");
      start = i + 1;
    }
  }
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

std::string_view StatusWord(CaseStatus status) {
  switch (status) {
    case CaseStatus::kNotGroupable:
      return "not groupable";
    case CaseStatus::kReassignedBySpg:
      return "reassigned by SPG";
    case CaseStatus::kGrouped:
      break;
  }
  return "grouped";
}

std::string_view OutlierWord(int outlier_class) {
  static constexpr std::string_view kWords[] = {"", "inlier", "low outlier", "high outlier",
                                                "second high outlier"};
  return outlier_class >= 1 && outlier_class <= 4 ? kWords[outlier_class] : kWords[0];
}

CsvOutput::CsvOutput(const std::string& path, const CsvDialect& dialect,
                     std::optional<BaseRate> rate)
    : file_(path, DashName::kStandardOutput),
      out_(file_.buffer()),
      dialect_(dialect),
      rate_(rate) {}

void CsvOutput::Separate() {
  if (!first_in_row_) out_.push_back(dialect_.separator);
  first_in_row_ = false;
}

void CsvOutput::Field(std::string_view cp1252) {
  Separate();
  AppendCsvField(cp1252, out_, dialect_);
}

void CsvOutput::Begin(ResultLayout layout, int /*case_fields*/) {
  layout_ = layout;
  first_in_row_ = true;
  if (dialect_.byte_order_mark) out_.append(kUtf8ByteOrderMark);
  if (layout == ResultLayout::kFull) {
    for (std::string_view c : FullLayoutColumns()) Field(c);
    for (std::string_view c :
         {kStatusColumn, kOutlierColumn, kLabelColumn, kWeightColumn, kFindingsColumn}) {
      Field(c);
    }
  } else {
    Field(kRecordColumn);
    for (int f = 1; f <= kShortProfileFieldCount; ++f) Field(ShortFieldName(f));
    for (std::string_view c : {kStatusColumn, kOutlierColumn, kWeightColumn, kFindingsColumn}) {
      Field(c);
    }
  }
  if (rate_) Field(kRevenueColumn);
  out_.append(kLineEnd);
  file_.MaybeFlush();
}

void CsvOutput::AddStatus(const CaseFigures& f, bool with_label) {
  Field(StatusWord(f.status));
  Field(OutlierWord(f.outlier_class));
  if (with_label) Field(SpgLabelWord(f.spg_label_kind, f.spg_label));
  Field(f.weight_text);
  Field(f.findings);
  if (rate_) Field(FrancsPlain(RoundToCentimes(RevenueOf(f.weight_units, *rate_))));
}

void CsvOutput::Run(std::string_view run, char separator) {
  if (dialect_.separator != ',' || dialect_.guard_formulas || dialect_.show_controls) {
    // Field by field: each value is looked at for the guard.
    for (;;) {
      std::size_t end = run.find(separator);
      Field(run.substr(0, end));
      if (end == std::string_view::npos) return;
      run.remove_prefix(end + 1);
    }
  }
  Separate();
  AppendCsvRun(run, separator, out_);
}

void CsvOutput::Group(std::string_view group, int sub_fields) {
  if (group.empty()) {
    Separate();
    out_.append(static_cast<std::size_t>(sub_fields - 1), dialect_.separator);
  } else {
    Run(group, kSubFieldSeparator);
  }
}

void CsvOutput::AddFull(const ResultRecord& r, const CaseFigures& f) {
  auto field = [&r](int number) { return r.Field(number); };
  // Fields 1 to 212 stand together in the line: one run.
  const char* first = r.case_fields.data();
  std::string_view last = field(kGroupAField - 1);
  Run(std::string_view(first, static_cast<std::size_t>(last.data() + last.size() - first)), '|');
  Group(field(kGroupAField), kGroupASubCount);
  Group(field(kGroupBField), kGroupBSubCount);
  Field(field(kStayDaysText2Field));
  Group(field(kGroupCField), kGroupCSubCount);
  // The trace holds "^" of its own: one field.
  for (std::string_view v : f.group_d) Field(v);
  AddStatus(f, true);
}

void CsvOutput::AddShort(const ResultRecord& r, const CaseFigures& f) {
  auto at = [&r](int number) { return r.Field(number); };
  if (!r.variant) {
    case_id_.assign(at(kShortCaseIdField));
    Field("case");
    for (int n = 1; n <= kShortProfileFieldCount; ++n) {
      Field(n == kShortGrouperDrgField && r.has_ordi_line ? r.ordi_grouper_drg : at(n));
    }
  } else {
    // A variant belongs to the case line before it.
    Field("variant");
    for (int n = 1; n <= kShortProfileFieldCount; ++n) {
      if (n == kShortCaseIdField) {
        Field(case_id_);
        continue;
      }
      std::string_view value;
      for (const auto& [place, variant_field] : kVariantPlaces) {
        if (place == n) value = at(variant_field);
      }
      Field(value);
    }
  }
  AddStatus(f, false);
}

void CsvOutput::Add(const ResultRecord& record, const CaseFigures& f) {
  first_in_row_ = true;
  if (layout_ == ResultLayout::kFull) {
    AddFull(record, f);
  } else {
    AddShort(record, f);
  }
  out_.append(kLineEnd);
  file_.MaybeFlush();
}

void CsvOutput::Commit() { file_.Commit(); }

}  // namespace korval
