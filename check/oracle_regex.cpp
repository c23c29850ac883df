/*
 * Rewrites a pattern into PCRE2's syntax, compiles it and tests subjects against it. Compile sends
 * the pattern through MapOracleRegex, turns the match parameters into options, and returns an
 * object only when both steps and PCRE2 succeed. The object owns the compiled code, a context with
 * the limits and one match data block, which Matches overwrites on each call although it is const.
 * Failures give an empty or null result and a text in the caller's string, so a broken limit never
 * looks like "no match".
 */
#include "check/oracle_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace korval {

namespace {

// A match may take this many steps of PCRE2's matcher, nest this deep and hold this much
// memory (KiB); the patterns of the rules need a few hundred steps.
constexpr std::uint32_t kMatchLimit = 1000000;
constexpr std::uint32_t kDepthLimit = 10000;
constexpr std::uint32_t kHeapLimitKib = 20000;

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Walks the pattern once with `i` at the next unread byte; each branch moves `i` on or returns.
// `reason` is written only on failure.
std::optional<std::string> MapOracleRegex(std::string_view p, std::string* reason) {
  std::string out;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) {
        *reason = "the regular expression ends with a backslash";
        return std::nullopt;
      }
      const char e = p[i + 1];
      // Escaped ASCII punctuation can pass as it is, since PCRE2 reads it as the plain character
      // too. Letters need the list, because PCRE2 gives others meanings of their own, such as \b
      // for a word boundary.
      if (std::string_view("dDwWsSAZz").find(e) != std::string_view::npos ||
          (e >= '1' && e <= '9') ||
          (!IsAsciiLetterOrDigit(e) && static_cast<unsigned char>(e) < 0x80)) {
        out.push_back('\\');
        out.push_back(e);
        i += 2;
        continue;
      }
      *reason = std::string("the escape \\") + e + " of the regular expression is not supported";
      return std::nullopt;
    }
    if (c == '(' && i + 1 < p.size() && p[i + 1] == '?') {
      *reason = "'(?' in the regular expression is not supported";
      return std::nullopt;
    }
    if (c == '[') {
      // A bracket expression: copied with its backslashes made plain characters.
      out.push_back('[');
      ++i;
      if (i < p.size() && p[i] == '^') {
        out.push_back('^');
        ++i;
      }
      // A ']' straight after '[' or '[^' is a member of the set, not its end: "[]a]" becomes
      // "[\]a]", while "[]" alone is refused below as not closed.
      if (i < p.size() && p[i] == ']') {
        out.append("\\]");
        ++i;
      }
      bool closed = false;
      while (i < p.size()) {
        const char b = p[i];
        if (b == ']') {
          out.push_back(']');
          ++i;
          closed = true;
          break;
        }
        if (b == '[' && i + 1 < p.size() && (p[i + 1] == '.' || p[i + 1] == '=')) {
          *reason = std::string("'[") + p[i + 1] +
                    "' (a collating element or an equivalence class) "
                    "in the regular expression is not supported";
          return std::nullopt;
        }
        // The class is copied whole, since its own ']' would otherwise end the set: in
        // "[[:digit:]]" the first ']' belongs to ":]" and only the second closes.
        if (b == '[' && i + 1 < p.size() && p[i + 1] == ':') {
          const std::size_t end = p.find(":]", i + 2);
          if (end == std::string_view::npos) {
            *reason = "a '[:' in the regular expression is not closed";
            return std::nullopt;
          }
          out.append(p.substr(i, end + 2 - i));
          i = end + 2;
          continue;
        }
        // "[\d]" becomes "[\\d]", a set of the backslash and the letter d.
        if (b == '\\') {
          out.append("\\\\");
        } else {
          out.push_back(b);
        }
        ++i;
      }
      if (!closed) {
        *reason = "a '[' in the regular expression is not closed";
        return std::nullopt;
      }
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

struct OracleRegex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;  // reused by every match (one thread at a time)
  ~Impl() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

// Defined here, where Impl is complete: unique_ptr cannot delete a type that is only declared.
OracleRegex::~OracleRegex() = default;

std::unique_ptr<OracleRegex> OracleRegex::Compile(std::string_view pattern, std::string_view params,
                                                  std::string* reason) {
  const std::optional<std::string> mapped = MapOracleRegex(pattern, reason);
  if (!mapped) return nullptr;
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  // Parameters apply from left to right, so the later of 'i' and 'c' wins: "ic" minds the case,
  // "ci" does not.
  for (char c : params) {
    switch (c) {
      case 'i':
        options |= PCRE2_CASELESS;
        break;
      case 'c':
        options &= ~static_cast<std::uint32_t>(PCRE2_CASELESS);
        break;
      case 'n':
        options |= PCRE2_DOTALL;
        break;
      case 'm':
        options |= PCRE2_MULTILINE;
        break;
      case 'x':
        options |= PCRE2_EXTENDED;
        break;
      default:
        *reason = std::string("the match parameter '") + c + "' is not supported (i c n m x)";
        return nullptr;
    }
  }
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(mapped->data()), mapped->size(),
                                   options, &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(error, text, sizeof text);
    *reason = "the regular expression '" + std::string(pattern) +
              "' cannot be read: " + reinterpret_cast<const char*>(text);
    return nullptr;
  }
  std::unique_ptr<OracleRegex> regex(new OracleRegex);
  regex->impl_ = std::make_unique<Impl>();
  regex->impl_->code = code;
  regex->impl_->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(regex->impl_->context, kMatchLimit);
  pcre2_set_depth_limit(regex->impl_->context, kDepthLimit);
  pcre2_set_heap_limit(regex->impl_->context, kHeapLimitKib);
  regex->impl_->data = pcre2_match_data_create_from_pattern(code, nullptr);
  return regex;
}

std::optional<bool> OracleRegex::Matches(std::string_view subject, std::string* error) const {
  // Start offset 0 without an anchoring option finds a match anywhere in the subject. The length
  // is passed along, so a zero byte does not end the text.
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), 0, 0, impl_->data, impl_->context);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    *error = "REGEXP_LIKE broke its bound of steps, depth or memory";
  } else {
    PCRE2_UCHAR text[256];
    pcre2_get_error_message(rc, text, sizeof text);
    *error = std::string("REGEXP_LIKE: ") + reinterpret_cast<const char*>(text);
  }
  return std::nullopt;
}

}  // namespace korval
