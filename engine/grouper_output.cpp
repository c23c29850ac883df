/*
 * Reads fixed-size grouper output records from a file and turns the DRG and level columns of a
 * record into fields of the case record. Open comes first and picks the buffering that suits
 * either Read or ReadBlock. The decoder touches no file state, so it works on bytes from either
 * call.
 */
#include "engine/grouper_output.h"

#include <cerrno>
#include <cstring>

#include "common/errors.h"

namespace korval {

namespace {

constexpr std::size_t kReadBufferSize = 1 << 20;

// The characters of `cols` in `record` whose byte value is above 32 (blanks and control
// characters dropped), into `buf`.
std::string_view Printable(std::string_view record, Columns cols, char* buf) {
  std::size_t n = 0;
  // Columns are 1-based, so column 1629 is offset 1628; a record ending before that offset makes
  // substr throw.
  for (char ch : record.substr(static_cast<std::size_t>(cols.start - 1),
                               static_cast<std::size_t>(cols.width))) {
    if (static_cast<unsigned char>(ch) > 32) buf[n++] = ch;
  }
  return {buf, n};
}

// The highest byte of `levels` (compared as unsigned bytes), at least "0".
char HighestLevel(std::string_view levels) {
  unsigned char best = '0';
  for (char c : levels) {
    if (static_cast<unsigned char>(c) > best) best = static_cast<unsigned char>(c);
  }
  return static_cast<char>(best);
}

}  // namespace

void GrouperOutputFile::Open(const std::string& path, bool whole_blocks) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    throw FileError(path,
                    std::string("Can not open grouper output file (") + std::strerror(errno) + ")");
  }
  path_ = path;
  // The buffering mode has to be set before the first read on the stream.
  if (whole_blocks) {
    std::setvbuf(file_, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(file_, nullptr, _IOFBF, kReadBufferSize);
  }
}

std::size_t GrouperOutputFile::ReadBlock(char* into, std::size_t bytes, bool& failed) {
  const std::size_t n = std::fread(into, 1, bytes, file_);
  // A short count at the end of the file leaves `failed` false.
  failed = n != bytes && std::ferror(file_);
  return n;
}

std::size_t GrouperOutputFile::Read(char* into) {
  const std::size_t want = kGrouperOutputRecordSize;
  std::size_t n = std::fread(into, 1, want, file_);
  if (n != want && std::ferror(file_)) throw FileError(path_, "Can not read file");
  return n;
}

void GrouperOutputFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  // Clearing the pointer makes a second Close, such as the destructor's, do nothing.
  file_ = nullptr;
}

void DecodeGrouperRecord(std::string_view record, TSPGRec& rec) {
  static_assert(kGrouperDiagLevels.width <= kGrouperProcLevels.width);
  // Shared by all three column ranges: each Printable call overwrites it, so a result must be
  // stored before the next call.
  char buf[kGrouperProcLevels.width];

  std::string_view drg = Printable(record, kGrouperDrg, buf);
  std::size_t zeros = drg.find_first_not_of('0');
  // "023" gives "23"; "000" or blank columns give an empty value.
  rec.GrouperDrg = zeros == std::string_view::npos ? std::string_view() : drg.substr(zeros);

  rec.DiagLevels = Printable(record, kGrouperDiagLevels, buf);
  const char max_diag = HighestLevel(rec.DiagLevels);
  rec.MaxDiagLevel = std::string_view(&max_diag, 1);
  rec.ProcLevels = Printable(record, kGrouperProcLevels, buf);
  const char max_proc = HighestLevel(rec.ProcLevels);
  rec.MaxProcLevel = std::string_view(&max_proc, 1);
  int count = 0;
  for (char c : rec.ProcLevels.view()) {
    if (static_cast<unsigned char>(c) > static_cast<unsigned char>('0')) ++count;
  }
  rec.ProcLevelCount = std::to_string(count);  // "100" is cut to "10"
}

}  // namespace korval
