// A file whose content is not what its reader expects, or that cannot be read or written: the
// failure of the readers of result and findings files. The message names the file, and the line
// and field when known: "FILE, line L, field F (NAME): REASON".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korval {

class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string_view reason);
  ContentError(std::string file, std::int64_t line, int field, std::string_view field_name,
               std::string_view reason);
  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }
  int field() const { return field_; }

 private:
  std::string file_;
  std::int64_t line_ = 0;
  int field_ = 0;
};

}  // namespace korval
