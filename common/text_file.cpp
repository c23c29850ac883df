#include "common/text_file.h"

#include <cstring>

#include "common/errors.h"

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
  return true;
}

void LineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::Fill() {
  if (eof_ || file_ == nullptr) return false;
  if (pos_ > 0 && pos_ < end_) std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    if (std::ferror(file_)) throw FileError(path_, "Can not read file");
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::AtEnd() {
  if (pos_ < end_) return false;
  return !Fill();
}

std::string_view LineReader::ReadLine() {
  if (pos_ >= end_ && !Fill()) return {};
  long_line_.clear();
  for (;;) {
    const char* start = buf_.data() + pos_;
    const void* lf = std::memchr(start, '\n', end_ - pos_);
    if (lf != nullptr) {
      std::size_t len = static_cast<const char*>(lf) - start;
      pos_ += len + 1;
      if (long_line_.empty()) {
        if (len > 0 && start[len - 1] == '\r') --len;
        return {start, len};
      }
      long_line_.append(start, len);
      break;
    }
    long_line_.append(start, end_ - pos_);
    pos_ = end_;
    if (!Fill()) break;
  }
  if (!long_line_.empty() && long_line_.back() == '\r') long_line_.pop_back();
  return long_line_;
}

TextWriter::~TextWriter() { Abandon(); }

bool TextWriter::Create(const std::string& path) {
  Abandon();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  owned_ = true;
  path_ = path;
  buf_.clear();
  buf_.reserve(kFlushAt + 4096);
  record_start_ = kNoRecord;
  return true;
}

void TextWriter::Attach(std::FILE* stream, std::string name) {
  Abandon();
  file_ = stream;
  owned_ = false;
  path_ = std::move(name);
  buf_.clear();
  record_start_ = kNoRecord;
}

void TextWriter::Flush() {
  if (file_ == nullptr) return;
  std::size_t upto = record_start_ == kNoRecord ? buf_.size() : record_start_;
  if (upto == 0) return;
  if (std::fwrite(buf_.data(), 1, upto, file_) != upto) {
    throw FileError(path_, "Can not write file");
  }
  buf_.erase(0, upto);
  if (record_start_ != kNoRecord) record_start_ = 0;
}

void TextWriter::Close() {
  if (file_ == nullptr) return;
  DiscardRecord();
  Flush();
  std::FILE* f = file_;
  file_ = nullptr;
  bool ok = owned_ ? std::fclose(f) == 0 : std::fflush(f) == 0;
  if (!ok) throw FileError(path_, "Can not write file");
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

}  // namespace korval
