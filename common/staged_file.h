// A file written under a temporary name in the folder of its final name and put in place with a
// rename when it is complete. The final name therefore holds either what it held before or the
// whole new file, never a part: a failure or an exception before Commit removes the temporary
// file and leaves the final name untouched. Only a regular file or a link at the final name is
// replaced so, as the engine treats its result file: a device or a pipe standing there (the null
// device, a terminal) is written to where it stands, and never replaced by a file. A program
// stopped by a signal (common/stop_signals.h) removes the temporary file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace korval {

// What the name "-" stands for: a file of that name, or standard output (for the output options
// of a program's command line).
enum class DashName { kFile, kStandardOutput };

// True for "-", the name that stands for standard output where an option names an output file.
inline bool IsStandardOutputName(std::string_view name) { return name == "-"; }

// Creates a new file beside `path` (its name with ".tmp-" and a random suffix, created exclusively,
// so that no file or link already there is written through) and names it for removal by a stop.
// Returns the open file and sets `temp` to its name; null, with errno set, when none can be made.
std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temp);
// Renames the closed temporary file `temp` to `path` (replacing a file or link there) and forgets
// it for a stop; `ec` set when that fails.
void PutTemporaryInPlace(const std::string& temp, const std::string& path, std::error_code& ec);
// Removes the temporary file `temp` and forgets it for a stop.
void RemoveTemporary(const std::string& temp);

class StagedFile {
 public:
  // Creates the temporary file beside `path` (a new name, created exclusively, so that no file
  // or link already there is written through), or opens the device at `path`; with
  // DashName::kStandardOutput the name "-" writes to standard output, which Commit flushes.
  // Throws FileError naming `path` when it cannot.
  explicit StagedFile(std::string path, DashName dash = DashName::kFile);
  // Removes the temporary file unless Commit succeeded.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Appends bytes; they reach the disk in large blocks. Throws FileError on a write error.
  void Write(std::string_view bytes) {
    buf_.append(bytes);
    if (buf_.size() >= kFlushAt) Flush();
  }
  // The buffer itself, for writers that build their text in place; call MaybeFlush after.
  std::string& buffer() { return buf_; }
  void MaybeFlush() {
    if (buf_.size() >= kFlushAt) Flush();
  }
  // Writes what is buffered, closes the file and renames it to the final name (a device is only
  // closed). Throws FileError naming the final name when any of that fails (the temporary file is
  // then removed).
  void Commit();

  const std::string& path() const { return path_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void Flush();

  std::string path_;
  std::string temp_;  // empty when the device at path_ is written to directly
  std::FILE* file_ = nullptr;
  bool standard_output_ = false;  // file_ is stdout: flushed, never closed
  std::string buf_;
  bool committed_ = false;
};

}  // namespace korval
