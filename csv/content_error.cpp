/*
 * Turns a reader's failure into one message and keeps the file, line and field apart for callers.
 */
#include "csv/content_error.h"

namespace korval {

namespace {

std::string Where(const std::string& file, std::int64_t line, int field,
                  std::string_view field_name, std::string_view reason) {
  std::string m = file;
  if (line > 0) m += ", line " + std::to_string(line);
  if (field > 0) {
    m += ", field " + std::to_string(field);
    if (!field_name.empty()) m.append(" (").append(field_name).append(")");
  }
  return m.append(": ").append(reason);
}

}  // namespace

// The base is built before file_, so Where reads `file` before it is moved from.
ContentError::ContentError(std::string file, std::string_view reason)
    : std::runtime_error(Where(file, 0, 0, {}, reason)), file_(std::move(file)) {}

ContentError::ContentError(std::string file, std::int64_t line, int field,
                           std::string_view field_name, std::string_view reason)
    : std::runtime_error(Where(file, line, field, field_name, reason)),
      file_(std::move(file)),
      line_(line),
      field_(field) {}

}  // namespace korval
