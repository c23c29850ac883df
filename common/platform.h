// The operating-system services that the engine and the window program use, in one small unit.
// `platform_posix.cpp` implements them for Linux, `platform_win32.cpp` for Windows; the build picks
// one of the two files and nothing else differs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

namespace korval {

// The platform's folder separator, added where the programs add one themselves.
extern const char kPathSeparator;
// How the file name of a program ends: "" on Linux, ".exe" on Windows.
extern const char kProgramSuffix[];

// True when `c` separates folders in a path ("/" and "\" on both systems).
bool IsPathSeparator(char c);

// `dir` ending in a folder separator: kPathSeparator is added when it ends in none.
std::string WithSeparator(std::string dir);

// Folder of the running program, ending in kPathSeparator.
std::string ProgramDir();
// The running program's own file.
std::string ProgramPath();

// True when `path` names a file relative to the current directory (not from a root or drive).
bool IsRelativePath(const std::string& path);

// Makes `dir` the process's current directory; false when that fails.
bool SetCurrentDir(const std::string& dir);
std::string CurrentDir();

bool FileExists(const std::string& path);
// Size of the regular file at `path` in bytes, or -1 when it cannot be opened or is no regular
// file. A pipe or a device is never opened for it (opening a named pipe waits for a writer).
std::int64_t FileSizeOf(const std::string& path);
// Size of the open file in bytes when it is a regular file, or -1 (a pipe, a device).
std::int64_t SizeOfOpenFile(std::FILE* file);
// True when `path` names a pipe (a named pipe or socket; on Windows a name under \\.\pipe\):
// what is read from it cannot be read a second time.
bool IsNamedPipe(const std::string& path);
// Deletes an old file that is about to be written anew: a regular file, or a symbolic link (the
// link itself, never its target). A device, a folder or anything else is left in place, and a
// file that is not there, or cannot be deleted, is no error.
void DeleteFileQuietly(const std::string& path);
// True when what stands at `path` is written where it stands rather than replaced by a new file:
// a device (the null device, a terminal) or a pipe, all that DeleteFileQuietly leaves in place
// but a folder. False for a regular file, a symbolic link, a folder, or nothing at the name.
bool IsWrittenInPlace(const std::string& path);

// The errno value with which creating or truncating `path` for writing would fail for what stands
// at the name itself: EISDIR for a folder, EACCES for a file that may not be written; 0 for nothing
// there, a link (which a new file replaces) or a file that may be written.
int NameRefusesWriting(const std::string& path);

// Creates or truncates `path` for writing bytes. With `replace_link` a symbolic link standing at
// the name is removed first and a link planted there afterwards makes the call fail, so the
// write never reaches the link's target. Returns null with errno set when it cannot.
std::FILE* CreateForWriting(const std::string& path, bool replace_link);

// Creates `path` for writing bytes only when no file stands at that name; null with errno EEXIST
// when one does (or another errno when it cannot be created). A link at the name counts as taken.
std::FILE* CreateNewForWriting(const std::string& path);

// Puts the closed file `from` in the place of `to` in one step, as a rename does: `to` names the
// old file until it names the whole new one, and `from` is gone (`ec` set, and nothing changed,
// when that fails). On Linux a regular file at `to` is exchanged with `from` and then removed
// under `from`'s name: a rename over an existing file makes ext4 start writing the new file out
// at once, which costs a single-case run about 0.3 ms for each file it replaces.
void ReplaceFileWith(const std::string& from, const std::string& to, std::error_code& ec);

// Cuts the open file `file` back to `size` bytes; false when that cannot be done (a device).
bool TruncateOpenFile(std::FILE* file, std::int64_t size);

// Where a name leads, for telling whether two names reach the same file: through another
// spelling, "./", a symbolic link, a hard link, or letter case where the file system ignores it.
struct FileLocation {
  bool exists = false;  // a file is there: `device` and `node` identify it
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  std::string path;  // the absolute path with its folders resolved
};
// Locates `path` as a reader reaches it (a final symbolic link followed) or, with `written` set,
// as the engine writes it (a final symbolic link is replaced, so the link's own place counts).
FileLocation LocateFile(const std::string& path, bool written);
bool SameFile(const FileLocation& a, const FileLocation& b);

// How a child process ended.
struct ProcessEnd {
  bool started = false;  // false: the program could not be started (missing, not executable)
  bool exited = false;   // true: it ended by itself and `exit_code` holds its code
  int exit_code = 0;
  int signal = 0;  // when it did not end by itself: the signal that ended it
};

// The program file that a start of `name` runs. A name that holds a folder ("/" or "\", also a
// relative one such as "./x" or "bin/x") is taken as it stands. A bare name is looked up along
// PATH only, never in the current folder: the first executable file of that name in a PATH folder
// that is absolute (an empty entry, ".", and every other relative folder, which would stand for a
// place below the current folder, are passed over); on Windows a name without an extension is
// looked for with ".exe". Empty when a bare name is found nowhere.
std::string ResolveProgram(const std::string& name);

// Starts `argv[0]` with the other elements as its arguments, directly and never through a shell,
// in the current directory with the parent's environment, and waits without a time limit for it
// to end. The program is found by ResolveProgram. While it runs, a stop of this program
// (common/stop_signals.h) ends it. When `show` is false the child's standard output and error go
// to the null device; with `error_output` given its standard error is collected there instead
// (AppendChildOutput).
ProcessEnd StartProcessAndWaitForEnd(const std::vector<std::string>& argv, bool show,
                                     std::string* error_output = nullptr);

// Starts the program that `command_line` names and waits for it as StartProcessAndWaitForEnd
// does. Windows hands the line to the new process as it stands (CreateProcess); elsewhere it is
// split by SplitCommandLine (common/filetool.h) into the argument vector. With `program` given,
// that file is started and the line's first word is only the name the program is told it has
// (the engine, named without a folder in the window's command line). An empty line or a line
// without a program starts nothing.
ProcessEnd StartCommandLineAndWait(std::string_view command_line, bool show,
                                   std::string* error_output = nullptr,
                                   const std::string& program = {});

// Adds `chunk` of a child's output to `collected`. Past twice kMaxChildOutput bytes it is cut
// back to kMaxChildOutput: the first half stays, then "[...]" on a line of its own, then the
// latest output from the start of a line, so that both the first lines and the last ones (a
// summary, a reason) survive a flood.
inline constexpr std::size_t kMaxChildOutput = 1 << 20;
void AppendChildOutput(std::string& collected, std::string_view chunk);

// Starts `argv` without waiting (a viewer for a file), the program found by ResolveProgram; false
// when it could not be started.
bool StartProcessDetached(const std::vector<std::string>& argv);

// Reads `key` of `[section]` from a Windows profile (ini) file: a missing file, section or key
// gives `fallback`; a key present with an empty value gives the empty text; values keep at most
// 2047 characters. Section and key names compare without regard to letter case.
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& fallback);

// The user's home folder, ending in kPathSeparator.
std::string HomeDir();

// While it lives, the C library writes and reads the numbers of the calling thread with "." as
// decimal point whatever locale the process has taken (a window toolkit takes the user's, and
// "1,25" in a file format that wants "1.25" breaks it). REQUIRES: destroyed on the thread that
// made it, in the reverse order of others.
class ClassicNumbers {
 public:
  ClassicNumbers();
  ~ClassicNumbers();
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  void* classic_ = nullptr;
  void* previous_ = nullptr;
};

}  // namespace korval
