/*
 * Turns TSV source files into index rows and gathers what is wrong with them along the way.
 * ReadIndexSources runs one SourceReader over the paths in order; ReadFile cuts a file into lines,
 * and ReadLine cuts a line into key and columns and checks them. The map of keys already seen
 * lives as long as the reader, so a duplicate is found across files too. A row reaches the output
 * only when its line raised no problem.
 */
#include "lookup/index_source.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "lookup/index_schema.h"

namespace korval {

namespace {

// Where a key was first met; `file` is an index into the reader's paths, not a name.
struct Place {
  std::size_t file;
  long line;
};

// Reads the whole file `path` into `bytes`; on failure returns the reason.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  char buf[1 << 16];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  bool failed = std::ferror(f) != 0;
  // The reason is saved here because fclose may overwrite errno.
  int err = errno;
  std::fclose(f);
  if (failed) {
    reason = std::strerror(err);
    return false;
  }
  return true;
}

// True when `value` reads as a number, as the engine reads the figures of a row (blanks around
// it, an optional sign, an exponent), but as none that is finite: "nan", "inf", "-Infinity",
// "1e999". Such a value is no figure in any column; no text or code is written so.
bool ReadsAsNonFiniteNumber(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // from_chars takes a leading minus but no plus, so "+inf" is recognised only with the plus
  // removed.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return false;
  double v = 0;
  auto [end, ec] =
      std::from_chars(value.data(), value.data() + value.size(), v, std::chars_format::general);
  // The number must fill the whole value: in "info" the parse stops after "inf", so the value
  // counts as text.
  if (end != value.data() + value.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Out of range is also a number too close to 0 ("1e-999"); only one beyond the largest is
    // infinite.
    const std::string text(value);
    // strtod tells the two apart: "1e999" gives infinity, "1e-999" does not. It needs a
    // terminating NUL, hence the copy.
    return std::isinf(std::strtod(text.c_str(), nullptr));
  }
  return ec == std::errc() && !std::isfinite(v);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class SourceReader {
 public:
  SourceReader(const std::vector<std::string>& paths, IndexSources& out)
      : paths_(paths), out_(out) {}

  void ReadFile(std::size_t file) {
    const std::string& path = paths_[file];
    // Recorded before the read, so a file that cannot be read still keeps its place among the
    // names.
    out_.names.push_back(BaseName(path));
    std::string bytes, reason;
    if (!ReadWholeFile(path, bytes, reason)) {
      out_.problems.push_back(path + ": cannot read: " + reason);
      return;
    }
    std::string_view rest(bytes);
    if (rest.starts_with("\xEF\xBB\xBF")) {
      Problem(file, 1, "the file starts with a UTF-8 byte order mark; sources are code page 1252");
      // Dropped after the report, so that the three bytes do not become part of the first key.
      rest.remove_prefix(3);
    }
    long line_number = 0;
    while (!rest.empty()) {
      ++line_number;
      std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      ReadLine(file, line_number, line);
    }
  }

 private:
  void Problem(std::size_t file, long line, const std::string& reason) {
    out_.problems.push_back(paths_[file] + ":" + std::to_string(line) + ": " + reason);
  }

  void ReadLine(std::size_t file, long line_number, std::string_view line) {
    // A line refused here or by the next check is dropped whole, and its key is not remembered for
    // the duplicate check.
    if (line.find('\0') != std::string_view::npos) {
      Problem(file, line_number, "NUL byte in the line");
      return;
    }
    if (line.find('\r') != std::string_view::npos) {
      Problem(file, line_number, "carriage return inside the line (only CR LF ends a line)");
      return;
    }
    IndexRow row;
    // Without a TAB the whole line is the key and the row has no columns. A closing TAB makes an
    // empty last column: "A", TAB, "x", TAB gives key "A" and the two columns "x" and "".
    std::size_t tab = line.find('\t');
    row.key = line.substr(0, tab);
    bool ok = true;
    if (row.key.empty()) {
      Problem(file, line_number, "empty key");
      ok = false;
    } else if (row.key.size() > static_cast<std::size_t>(kIndexKeyMax)) {
      Problem(file, line_number,
              "key over " + std::to_string(kIndexKeyMax) + " bytes (" +
                  std::to_string(row.key.size()) + " bytes): " + row.key);
      ok = false;
    }
    while (tab != std::string_view::npos) {
      line.remove_prefix(tab + 1);
      tab = line.find('\t');
      std::string_view value = line.substr(0, tab);
      std::string column = "column " + std::to_string(row.columns.size() + 1);
      if (value.size() > static_cast<std::size_t>(kIndexResultMax)) {
        Problem(file, line_number,
                column + " over " + std::to_string(kIndexResultMax) + " bytes (" +
                    std::to_string(value.size()) + " bytes)");
        ok = false;
      }
      if (ReadsAsNonFiniteNumber(value)) {
        Problem(file, line_number,
                column + " holds \"" + std::string(value) + "\", which is not a finite number");
        ok = false;
      }
      for (char bad : {'|', '^'}) {
        if (value.find(bad) != std::string_view::npos) {
          Problem(file, line_number,
                  column + " contains \"" + bad + "\", which separates the fields of result files");
          ok = false;
        }
      }
      // Added even when refused, since the size of `columns` numbers the next column in the
      // messages.
      row.columns.emplace_back(value);
    }
    if (row.key.empty()) return;
    // The key is remembered even when its row is refused, so a later duplicate is still reported.
    // Empty keys have left above and are not called duplicates of each other.
    auto [it, fresh] = first_seen_.try_emplace(row.key, Place{file, line_number});
    if (!fresh) {
      Problem(file, line_number,
              "duplicate key " + row.key + " (first at " + paths_[it->second.file] + ":" +
                  std::to_string(it->second.line) + ")");
      ok = false;
    }
    if (ok) out_.rows.push_back(std::move(row));
  }

  const std::vector<std::string>& paths_;
  IndexSources& out_;
  std::unordered_map<std::string, Place> first_seen_;
};

}  // namespace

bool ReadIndexSources(const std::vector<std::string>& paths, IndexSources& out) {
  SourceReader reader(paths, out);
  for (std::size_t i = 0; i < paths.size(); ++i) reader.ReadFile(i);
  return out.problems.empty();
}

}  // namespace korval
