// Added to every console program of a Windows build (korval_console_program in the top
// CMakeLists.txt): standard input, output and error in binary mode from the start, before main.
// The programs write their line ends themselves (the engine's console messages end in CR LF), so
// they print the same bytes on Windows as on Linux; the C runtime's text mode would turn the
// engine's CR LF into CR CR LF.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStandardStreams {
  BinaryStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
  }
};

const BinaryStandardStreams kBinaryStandardStreams;

}  // namespace
