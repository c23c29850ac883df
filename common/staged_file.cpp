/*
 * Collects output in a buffer, writes it to a temporary file beside the target and gives it the
 * final name in Commit; a device or standard output is written directly. The temporary name stays
 * registered with the stop code until it is renamed or removed, so that an interrupted program can
 * delete it. Nothing may be written after Commit, which gives up the stream.
 */
#include "common/staged_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "common/errors.h"
#include "common/platform.h"
#include "common/stop_signals.h"

namespace korval {

namespace {

namespace fs = std::filesystem;

// Callers zero errno before the operation, so that an older error is not reported as its cause; if
// it is still 0, the text stands alone.
std::string Reason(std::string_view what) {
  std::string r(what);
  if (errno != 0) r.append(" (").append(std::strerror(errno)).append(")");
  return r;
}

}  // namespace

std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temp) {
  std::random_device random;
  // The name must be new; a name taken in the meantime is simply tried again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%08x", random(), random());
    temp = path + suffix;
    StopHold hold;
    errno = 0;
    std::FILE* file = CreateNewForWriting(temp);
    if (file != nullptr) {
      RemoveOnStop(temp);
      return file;
    }
    if (errno != EEXIST) break;
  }
  temp.clear();
  return nullptr;
}

void PutTemporaryInPlace(const std::string& temp, const std::string& path, std::error_code& ec) {
  StopHold hold;
  ReplaceFileWith(temp, path, ec);
  // After a failed rename the name stays registered, so a stop still removes the file.
  if (!ec) KeepOnStop(temp);
}

void RemoveTemporary(const std::string& temp) {
  StopHold hold;
  std::error_code ec;
  fs::remove(temp, ec);
  KeepOnStop(temp);
}

StagedFile::StagedFile(std::string path, DashName dash) : path_(std::move(path)) {
  // The 64 KiB beyond the flush mark let a smaller append cross it without reallocating.
  buf_.reserve(kFlushAt + (1 << 16));
  if (dash == DashName::kStandardOutput && IsStandardOutputName(path_)) {
    path_ = "standard output";
    file_ = stdout;
    standard_output_ = true;
    return;
  }
  if (IsWrittenInPlace(path_)) {
    errno = 0;
    file_ = CreateForWriting(path_, false);
    if (file_ == nullptr) throw FileError(path_, Reason("Can not open the device"));
    return;
  }
  file_ = CreateTemporaryBeside(path_, temp_);
  if (file_ == nullptr) {
    throw FileError(path_, Reason("Can not create the file"));
  }
}

StagedFile::~StagedFile() {
  if (committed_) return;
  if (file_ != nullptr && !standard_output_) std::fclose(file_);
  if (!temp_.empty()) RemoveTemporary(temp_);
}

void StagedFile::Flush() {
  if (buf_.empty()) return;
  errno = 0;
  if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
    throw FileError(path_, Reason("Can not write file"));
  }
  buf_.clear();
}

void StagedFile::Commit() {
  Flush();
  std::FILE* f = file_;
  // Cleared before closing: fclose ends the stream even when it fails, so the destructor must not
  // close it again.
  file_ = nullptr;
  errno = 0;
  if (standard_output_) {
    if (std::fflush(f) != 0 || std::ferror(f)) throw FileError(path_, Reason("Can not write"));
    committed_ = true;
    return;
  }
  if (std::fclose(f) != 0) throw FileError(path_, Reason("Can not write file"));
  committed_ = temp_.empty();
  if (committed_) return;
  std::error_code ec;
  PutTemporaryInPlace(temp_, path_, ec);
  if (ec) throw FileError(path_, "Can not rename " + temp_ + " to its name (" + ec.message() + ")");
  committed_ = true;
}

}  // namespace korval
