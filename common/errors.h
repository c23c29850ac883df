// The engine's failure model: a value that does not convert, a file that cannot be used, and an
// orderly stop with its exit code. All three travel up to the program entry, which turns them
// into the system's messages and exit codes; nothing below `main` ends the process itself.
//
// One rule decides which is thrown:
// - A stop for which the engine has a console message of its own (a missing option, an input or
//   output it cannot open in a pipeline step, an unknown grouper version, a grouper that fails,
//   a case that cannot be completed) writes that message when console messages are on, then
//   throws OrderlyStop carrying its reason and exit code.
// - Every other failure (a file that cannot be read, written or opened where the engine has no
//   message of its own, a value that does not convert) throws FileError or ConvertError; the
//   entry writes "Unknown error" to the console and the reason to standard error.
// Either way the reason reaches standard error exactly once, as one line, from the entry.
// Libraries that stand alone (the index library, the stand-in grouper) report failures as
// values or their own error types, and their callers turn them into these.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace korval {

// The system's words for the failure `error` (an errno value), for the reason of a file that
// could not be opened, read or written: "No such file or directory".
inline std::string SystemReason(int error) {
  if (error == 0) return "reason unknown";
  return std::strerror(error);
}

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
  // With a hint for the user after the file name (what to check, where a name was looked for).
  FileError(std::string_view file, std::string_view reason, std::string_view hint)
      : std::runtime_error(std::string(reason).append(": ").append(file).append("; ").append(hint)),
        file_(file) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// An orderly end of the run below the entry, after the stopping code has written its own console
// messages. It carries its reason (what failed, naming the file, option, value or case), which
// the entry writes as one line to standard error whether console messages are on or not, and
// ends the process with `code`.
class OrderlyStop {
 public:
  OrderlyStop(int code, std::string reason) : code_(code), reason_(std::move(reason)) {}
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }

 private:
  int code_;
  std::string reason_;
};

}  // namespace korval
