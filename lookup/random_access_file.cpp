// The part of RandomAccessFile that is the same on every system.
#include "lookup/random_access_file.h"

namespace korval {

RandomAccessFile::~RandomAccessFile() { Close(); }

}  // namespace korval
