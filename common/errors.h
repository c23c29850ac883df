// The engine's failure model: a value that does not convert, a file that cannot be used, and an
// orderly stop with its exit code. All three travel up to the program entry, which turns them
// into the system's messages and exit codes; nothing below `main` ends the process itself.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korval {

// A text that should have held a number and did not. Carries the value and what it was read as
// (a column key, a field name), so that the result loop can name it in its message.
class ConvertError : public std::runtime_error {
 public:
  ConvertError(std::string_view value, std::string_view what)
      : std::runtime_error(Message(value, what)), value_(value), what_(what) {}
  const std::string& value() const { return value_; }
  const std::string& subject() const { return what_; }

 private:
  static std::string Message(std::string_view value, std::string_view what) {
    std::string m("'");
    m.append(value).append("' is not a valid number (").append(what).append(")");
    return m;
  }

  std::string value_;
  std::string what_;
};

// A file that could not be opened, created, read or written. Carries the file name.
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view file, std::string_view reason)
      : std::runtime_error(std::string(reason).append(": ").append(file)), file_(file) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// An orderly end of the run below the entry, after the stopping code has written its own
// messages. The entry ends the process with `code`.
class OrderlyStop {
 public:
  explicit OrderlyStop(int code) : code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace korval
