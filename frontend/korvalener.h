// The window program Korvalener: its entry, which each face implements (korvalener_main.cpp
// with Qt, win32_form.cpp with the Win32 controls).
#pragma once

namespace korval {

// Creates the window and runs until it is closed; returns the exit code. --help and --version
// answer on standard output without a window (command_line_answer.h). A hidden
// "--screenshot FILE" saves a picture of the window as it starts, and ends.
int KorvalenerMain(int argc, char** argv);

}  // namespace korval
