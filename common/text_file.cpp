#include "common/text_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/errors.h"
#include "common/platform.h"
#include "common/staged_file.h"
#include "common/stop_signals.h"

namespace korval {

namespace {
constexpr std::size_t kReadBuffer = 1 << 18;
}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  path_ = path;
  buf_.resize(kReadBuffer);
  pos_ = end_ = 0;
  eof_ = false;
  read_total_ = 0;
  pending_empty_lines_ = 0;
  keep_from_start_ = false;
  return true;
}

std::int64_t LineReader::size() const { return file_ != nullptr ? SizeOfOpenFile(file_) : -1; }

void LineReader::KeepFromStart() { keep_from_start_ = true; }

void LineReader::Rewind() {
  // Every byte since the file's start is in the buffer: it is read again from there.
  keep_from_start_ = false;
  pos_ = 0;
  pending_empty_lines_ = 0;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::Fill() {
  if (eof_ || file_ == nullptr) return false;
  if (keep_from_start_) {
    // Nothing read goes: the buffer grows instead.
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
  } else {
    if (pos_ > 0 && pos_ < end_) std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    if (std::ferror(file_)) {
      throw FileError(path_, "Can not read file (" + SystemReason(errno) + ")");
    }
    eof_ = true;
    return false;
  }
  end_ += n;
  read_total_ += static_cast<std::int64_t>(n);
  return true;
}

bool LineReader::AtEnd() {
  if (pending_empty_lines_ > 0 || pos_ < end_) return false;
  return !Fill();
}

std::string_view LineReader::ReadLine(std::size_t limit, bool& cut) {
  cut = false;
  if (pending_empty_lines_ > 0) {
    --pending_empty_lines_;
    return {};
  }
  if (pos_ >= end_ && !Fill()) return {};
  long_line_.clear();
  bool spilled = false;  // the line began in an earlier buffer fill: it is in long_line_
  for (;;) {
    const char* start = buf_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    // The line ends at the first CR or LF: look for the LF, then for a CR before it.
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    const void* cr = std::memchr(start, '\r', end);
    std::size_t len =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : end;
    const std::size_t kept = spilled ? long_line_.size() : 0;
    if (len > limit - kept) {  // the line goes on past the limit: its first `limit` bytes only
      long_line_.append(start, limit - kept);
      pos_ += limit - kept;
      cut = true;
      return long_line_;
    }
    if (len == avail) {  // no line end in the buffer: keep the piece, read on
      long_line_.append(start, avail);
      spilled = true;
      pos_ = end_;
      if (!Fill()) return long_line_;
      continue;
    }
    const bool at_cr = start[len] == '\r';
    pos_ += len + 1;
    // The usual ends, LF, CR LF and a lone CR, are settled within the buffer; a run of CRs, or a
    // CR that ends the buffer, needs the bytes after it.
    bool settled = true;
    if (at_cr) {
      if (pos_ < end_ && buf_[pos_] == '\n') {
        ++pos_;
      } else if (pos_ == end_ || buf_[pos_] == '\r') {
        settled = false;
      }
    }
    if (settled) {
      if (!spilled) return {start, len};
      long_line_.append(start, len);
      return long_line_;
    }
    // The line is kept before the buffer is refilled.
    long_line_.append(start, len);
    SkipCarriageReturns();
    return long_line_;
  }
}

// A file converted twice ends its lines with CR CR LF: a run of CRs followed by LF is one line
// end. Without the LF each CR of the run ends a line of its own, as a lone CR does; the first
// ended the line just read, the others end empty lines that the next calls return.
void LineReader::SkipCarriageReturns() {
  std::uint64_t more = 0;  // CRs after the first one
  for (;;) {
    while (pos_ < end_ && buf_[pos_] == '\r') {
      ++pos_;
      ++more;
    }
    if (pos_ < end_ || !Fill()) break;
  }
  if (pos_ < end_ && buf_[pos_] == '\n') {
    ++pos_;
    return;
  }
  pending_empty_lines_ = more;
}

void ByteBuffer::Grow(std::size_t more) {
  std::size_t capacity = capacity_ == 0 ? 4096 : capacity_;
  while (capacity - size_ < more) capacity *= 2;
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

void ByteBuffer::erase_front(std::size_t n) {
  if (n < size_) std::memmove(data_.get(), data_.get() + n, size_ - n);
  size_ -= n;
}

TextWriter::~TextWriter() {
  Abandon();
  try {
    PutInPlace();
  } catch (const FileError&) {
  }
}

bool TextWriter::Create(const std::string& path, LinkRule links, Staging staging) {
  Abandon();
  try {
    PutInPlace();  // an earlier file of this writer keeps what it was given
  } catch (const FileError&) {
  }
  if (staging == Staging::kTemporary && !IsWrittenInPlace(path)) {
    // What would keep a file from being written at the name keeps it from being put there.
    if (const int refused = NameRefusesWriting(path); refused != 0) {
      errno = refused;
      return false;
    }
    file_ = CreateTemporaryBeside(path, temp_);
    if (file_ == nullptr) {
      // A folder that takes no new file may still hold a file that can be written: in place.
      StopHold hold;
      file_ = CreateForWriting(path, /*replace_link=*/true);
      if (file_ != nullptr) RemoveOnStop(path);
    }
  } else {
    file_ = CreateForWriting(path, links == LinkRule::kReplace);
  }
  if (file_ == nullptr) return false;
  // The buffer here is the only one: a write that fails then tells exactly how far it got.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  owned_ = true;
  path_ = path;
  Reset();
  buf_.reserve(kFlushAt + 4096);
  return true;
}

void TextWriter::Reset() {
  failed_ = false;
  uses_records_ = false;
  buf_.clear();
  record_start_ = kNoRecord;
  record_ends_.clear();
  written_ = whole_end_ = records_in_file_ = 0;
  line_ends_ = record_line_ends_ = 0;
}

void TextWriter::Attach(std::FILE* stream, std::string name) {
  Abandon();
  file_ = stream;
  owned_ = false;
  path_ = std::move(name);
  Reset();
}

void TextWriter::Flush() {
  if (file_ == nullptr || failed_) return;
  std::size_t upto = record_start_ == kNoRecord ? buf_.size() : record_start_;
  if (upto == 0) return;
  std::size_t n = std::fwrite(buf_.data(), 1, upto, file_);
  int error = errno;
  Account(n);
  if (n != upto) Fail(error);
  buf_.erase_front(upto);
  if (record_start_ != kNoRecord) record_start_ -= upto;
}

void TextWriter::Account(std::size_t n) {
  if (uses_records_) {
    std::size_t whole = 0;
    while (whole < record_ends_.size() && record_ends_[whole] <= n) ++whole;
    if (whole > 0) whole_end_ = written_ + static_cast<std::int64_t>(record_ends_[whole - 1]);
    records_in_file_ += static_cast<std::int64_t>(whole);
    record_ends_.erase(record_ends_.begin(),
                       record_ends_.begin() + static_cast<std::ptrdiff_t>(whole));
    for (std::size_t& end : record_ends_) end -= n;
  } else if (n > 0) {
    std::size_t i = n;
    while (i > 0 && buf_[i - 1] != '\n') --i;
    if (i > 0) whole_end_ = written_ + static_cast<std::int64_t>(i);
  }
  written_ += static_cast<std::int64_t>(n);
}

void TextWriter::Fail(int error) {
  failed_ = true;
  // The bytes after the last whole record or line go, so that no cut line is left behind.
  if (written_ > whole_end_) TruncateOpenFile(file_, whole_end_);
  std::string reason("Can not write file (");
  reason.append(error != 0 ? std::strerror(error) : "short write").append(")");
  throw FileError(path_, reason);
}

void TextWriter::Close() {
  if (file_ == nullptr) return;
  DiscardRecord();
  if (failed_) {
    Abandon();
    throw FileError(path_, "Can not write file");
  }
  try {
    Flush();
  } catch (const FileError&) {
    Abandon();
    throw;
  }
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  bool ok = owned_ ? std::fclose(f) == 0 : std::fflush(f) == 0;
  if (!ok) throw FileError(path_, "Can not write file (" + SystemReason(errno) + ")");
}

void TextWriter::Abandon() {
  if (file_ == nullptr) return;
  DiscardRecord();
  try {
    Flush();
  } catch (const FileError&) {
  }
  if (owned_) std::fclose(file_);
  file_ = nullptr;
}

void TextWriter::PutInPlace() {
  Abandon();
  if (temp_.empty()) {
    // Written in place: a stop no longer takes it away once it is complete.
    if (!path_.empty()) KeepOnStop(path_);
    return;
  }
  const std::string temp = std::exchange(temp_, std::string());
  std::error_code ec;
  PutTemporaryInPlace(temp, path_, ec);
  if (ec) {
    // The file stays under the temporary name that the reason names, with what was written.
    KeepOnStop(temp);
    throw FileError(path_, "Can not rename " + temp + " to its name (" + ec.message() + ")");
  }
}

}  // namespace korval
