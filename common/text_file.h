// Buffered line reading and writing for the engine's text files. Files are read and written as
// bytes (code page 1252, never re-encoded). Lines end with CR LF on writing; on reading a line ends
// at CR LF, at LF or at a lone CR, so files from any system read alike, and a run of CRs before an
// LF (CR CR LF, a file converted twice) is one line end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_copy.h"

namespace korval {

// Reads a text file line by line. Lines may be of any length.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `path` for reading; false when it cannot be opened.
  bool Open(const std::string& path);
  void Close();

  // Reads the next line without its line end. At the end of the file an empty line is read.
  // The view stays valid until the next call. Throws FileError on a read error.
  std::string_view ReadLine() {
    bool cut = false;
    return ReadLine(std::string_view::npos, cut);
  }
  // As ReadLine, holding no more than `limit` bytes of a line in memory: a longer line gives its
  // first `limit` bytes and sets `cut`, and the rest of it stays unread (the next call reads on
  // from there). For readers that refuse such a line, so that no line can take all memory.
  std::string_view ReadLine(std::size_t limit, bool& cut);
  // True when no byte is left to read (the end test of a "repeat ... until end" loop). May refill
  // the buffer, so it ends the life of a view that ReadLine returned.
  bool AtEnd();
  // Bytes of the file taken as lines so far (for progress).
  std::int64_t consumed() const {
    return read_total_ - static_cast<std::int64_t>(end_ - pos_);
  }
  // The size of the open file in bytes when it is a regular file, else -1 (a pipe, a device):
  // learnt from the file itself, which is never opened a second time for it.
  std::int64_t size() const;
  bool is_open() const { return file_ != nullptr; }

  // Keeps every byte read from here on in memory, so that Rewind can read the file again from its
  // start also where it cannot be read twice (a pipe). REQUIRES: nothing read since Open.
  void KeepFromStart();
  // Reads the file again from its start. REQUIRES: KeepFromStart before the first read.
  void Rewind();

 private:
  bool Fill();
  void SkipCarriageReturns();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::int64_t read_total_ = 0;
  std::string long_line_;
  std::uint64_t pending_empty_lines_ = 0;  // lone CRs of a run read past, each an empty line
  bool keep_from_start_ = false;           // the buffer holds the file from its first byte
};

// A growing block of bytes for the writer: appends are a copy and a length, no more (the hot path
// of the result files writes hundreds of short fields per line).
class ByteBuffer {
 public:
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data_[i]; }

  void append(std::string_view text) {
    if (text.size() > capacity_ - size_) Grow(text.size());
    CopyBytes(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // Appends `text` and the byte `after` (a field and its separator).
  void append(std::string_view text, char after) {
    if (text.size() >= capacity_ - size_) Grow(text.size() + 1);
    char* to = data_.get() + size_;
    CopyBytes(to, text.data(), text.size());
    to[text.size()] = after;
    size_ += text.size() + 1;
  }
  void push_back(char c) {
    if (size_ == capacity_) Grow(1);
    data_[size_++] = c;
  }
  // Room for `n` more bytes after the last, and the end of what was then written there.
  char* room(std::size_t n) {
    if (n > capacity_ - size_) Grow(n);
    return data_.get() + size_;
  }
  void grown_to(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  // Keeps the first `n` bytes (n <= size()).
  void truncate(std::size_t n) { size_ = n; }
  // Drops the first `n` bytes (n <= size()).
  void erase_front(std::size_t n);
  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n - size_);
  }

 private:
  void Grow(std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// How Create treats a symbolic link that stands at the file's name.
enum class LinkRule {
  kReplace,  // the link is removed and a new file takes its place: files the engine derives
  kFollow,   // the link's target is written: a file the user named for it
};

// Where Create writes a file.
enum class Staging {
  kInPlace,  // at its name from the start
  // Under a temporary name beside it until PutInPlace, so that a program stopped by a signal
  // (common/stop_signals.h) leaves no file cut short at the name: the stop removes it. A device
  // or a pipe at the name is written where it stands, and so is a file in a folder that takes no
  // new file (the stop then removes that file, or cuts it to no bytes). Implies LinkRule::kReplace.
  kTemporary,
};

// Writes a text file through a large buffer. Bytes between BeginRecord and CommitRecord are kept
// in memory, so that a record (one result line) reaches the file whole or, after DiscardRecord,
// not at all. Throws FileError when the file cannot be written; the file then ends at its last
// whole record (or line, where no records are marked), as far as the file can be cut back, and
// nothing more is written to it.
class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates or truncates `path`; false, with errno set, when it cannot be created.
  bool Create(const std::string& path, LinkRule links = LinkRule::kReplace,
              Staging staging = Staging::kInPlace);
  // Writes to an already open stream (the standard output); the writer does not close it.
  void Attach(std::FILE* stream, std::string name);
  // Writes what is buffered and closes the file. Throws FileError when that fails.
  void Close();
  // Closes without throwing; buffered bytes of an open record are dropped.
  void Abandon();
  // A file created with Staging::kTemporary: closes it (as Abandon) when it is open, and renames
  // it to its name. What was written stays, after a failed write too as far as the file was cut
  // back. Throws FileError when the rename fails (the file then stays under the temporary name
  // that the reason names). Does nothing more for a file written in place or put in place
  // already. The destructor puts a file in place that was not, without throwing.
  void PutInPlace();

  void Write(std::string_view text) {
    buf_.append(text);
    if (buf_.size() >= kFlushAt && record_start_ == kNoRecord) Flush();
  }
  void Write(char c) {
    buf_.push_back(c);
    if (buf_.size() >= kFlushAt && record_start_ == kNoRecord) Flush();
  }
  // Writes a field and its "|".
  void Field(std::string_view text) { buf_.append(text, '|'); }
  // For a writer of many fields at once: room for at least `n` more bytes at the returned place,
  // and after writing there, the end of what was written (no more than `n` bytes on from it).
  char* Room(std::size_t n) { return buf_.room(n); }
  void Wrote(const char* end) { buf_.grown_to(end); }

  void LineEnd() {
    Write(std::string_view("\r\n"));
    ++line_ends_;
  }
  // Writes `text` that another writer made, holding `line_ends` of its LineEnd calls.
  void WriteLines(std::string_view text, std::int64_t line_ends) {
    Write(text);
    line_ends_ += line_ends;
  }

  // A writer that was never created or attached keeps what is written in memory: the bytes so
  // far, and a fresh start (the line ends counted from 0 again).
  std::string_view Bytes() const { return {buf_.data(), buf_.size()}; }
  void ClearBytes() {
    buf_.clear();
    line_ends_ = 0;
  }

  void BeginRecord() {
    record_start_ = buf_.size();
    record_line_ends_ = line_ends_;
    uses_records_ = true;
  }
  void CommitRecord() {
    record_start_ = kNoRecord;
    record_ends_.push_back(buf_.size());
    if (buf_.size() >= kFlushAt) Flush();
  }
  void DiscardRecord() {
    if (record_start_ != kNoRecord) {
      buf_.truncate(record_start_);
      line_ends_ = record_line_ends_;
    }
    record_start_ = kNoRecord;
  }

  // Writes the buffered bytes to the file. Throws FileError on failure.
  void Flush();
  const std::string& path() const { return path_; }
  // True once a write has failed.
  bool failed() const { return failed_; }
  // The committed records that have reached the file whole.
  std::int64_t records_in_file() const { return records_in_file_; }
  // Line ends written with LineEnd (those of a discarded record not counted).
  std::int64_t line_ends() const { return line_ends_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 18;
  static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

  // Counts the first `n` bytes of the buffer as written and moves the whole-unit mark.
  void Account(std::size_t n);
  void Reset();
  [[noreturn]] void Fail(int error);

  std::FILE* file_ = nullptr;
  std::string temp_;  // the temporary name the file is written under until PutInPlace
  bool owned_ = false;
  bool failed_ = false;
  bool uses_records_ = false;
  std::string path_;
  ByteBuffer buf_;
  std::size_t record_start_ = kNoRecord;
  std::vector<std::size_t> record_ends_;  // buffer offsets where committed records end
  std::int64_t written_ = 0;              // bytes in the file
  std::int64_t whole_end_ = 0;            // file offset after the last whole record or line
  std::int64_t records_in_file_ = 0;
  std::int64_t line_ends_ = 0;
  std::int64_t record_line_ends_ = 0;
};

}  // namespace korval
