// Linux implementation of the platform unit.
#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/filetool.h"
#include "common/platform.h"
#include "common/stop_signals.h"
#include "common/stop_signals_posix.h"

extern char** environ;

namespace korval {

const char kPathSeparator = '/';
const char kProgramSuffix[] = "";

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A stream for writing bytes on the open descriptor `fd`; null (with errno) when `fd` is not open
// or no stream can be made, and then the descriptor is closed.
std::FILE* FileOfDescriptor(int fd) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return file;
}

}  // namespace

std::string ProgramDir() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return WithSeparator(CurrentDir());
  std::string exe(buf, static_cast<std::size_t>(n));
  std::size_t slash = exe.find_last_of('/');
  return WithSeparator(slash == std::string::npos ? std::string(".") : exe.substr(0, slash));
}

std::string ProgramPath() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool IsRelativePath(const std::string& path) { return path.empty() || path[0] != '/'; }

bool SetCurrentDir(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

std::string CurrentDir() {
  char buf[PATH_MAX + 1];
  if (::getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::int64_t FileSizeOf(const std::string& path) {
  // Only a regular file is opened (to learn that it can be read), and without waiting, in case a
  // pipe took its place in between.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  std::int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  ::close(fd);
  return size;
}

std::int64_t SizeOfOpenFile(std::FILE* file) {
  struct stat st;
  if (file == nullptr || ::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool IsNamedPipe(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

namespace {

// What a new file may take the place of: a regular file, or a symbolic link itself.
bool IsReplaceable(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode); }

}  // namespace

void DeleteFileQuietly(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (IsReplaceable(st)) ::unlink(path.c_str());
}

bool IsWrittenInPlace(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && !IsReplaceable(st) && !S_ISDIR(st.st_mode);
}

int NameRefusesWriting(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) != 0) return errno;
  return 0;
}

std::FILE* CreateForWriting(const std::string& path, bool replace_link) {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (replace_link) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(path.c_str());
    flags |= O_NOFOLLOW;
  }
  return FileOfDescriptor(::open(path.c_str(), flags, 0666));
}

std::FILE* CreateNewForWriting(const std::string& path) {
  return FileOfDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

void ReplaceFileWith(const std::string& from, const std::string& to, std::error_code& ec) {
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    // `from` now names the earlier file. A file system that cannot exchange names refuses, and
    // the plain rename below replaces the file.
    ::unlink(from.c_str());
    ec.clear();
    return;
  }
  std::filesystem::rename(from, to, ec);
}

bool TruncateOpenFile(std::FILE* file, std::int64_t size) {
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

namespace {

// The absolute form of `path` with its folders resolved; the last part is taken as it stands.
std::string ResolvedFolderPath(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(".")
                       : slash == 0               ? std::string("/")
                                                  : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char buf[PATH_MAX + 1];
  std::string resolved = ::realpath(folder.c_str(), buf) != nullptr ? std::string(buf) : folder;
  if (name.empty() || name == ".") return resolved;
  if (resolved.back() != '/') resolved.push_back('/');
  return resolved + name;
}

}  // namespace

FileLocation LocateFile(const std::string& path, bool written) {
  FileLocation where;
  struct stat st;
  if (written && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    where.path = ResolvedFolderPath(path);  // the link gives way to a new file at its place
    return where;
  }
  if (::stat(path.c_str(), &st) == 0) {
    where.exists = true;
    where.device = static_cast<std::uint64_t>(st.st_dev);
    where.node = static_cast<std::uint64_t>(st.st_ino);
    char buf[PATH_MAX + 1];
    if (::realpath(path.c_str(), buf) != nullptr) {
      where.path = buf;
      return where;
    }
  }
  where.path = ResolvedFolderPath(path);
  return where;
}

bool SameFile(const FileLocation& a, const FileLocation& b) {
  if (a.exists && b.exists) return a.device == b.device && a.node == b.node;
  return a.path == b.path;
}

std::string ResolveProgram(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;  // the current folder, or below it
    std::string candidate = WithSeparator(std::string(folder)) + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

namespace {

// Spawns argv: the program file `program_file`, or when that is empty the one that ResolveProgram
// finds for argv[0]. Returns the child's pid or -1. With `error_fd` (not -1) the child's standard
// error is that descriptor.
pid_t Spawn(const std::vector<std::string>& argv, bool show, int error_fd = -1,
            const std::string& program_file = {}) {
  if (argv.empty() || argv[0].empty()) return -1;
  const std::string program = program_file.empty() ? ResolveProgram(argv[0]) : program_file;
  if (program.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!show) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (error_fd >= 0) posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
  // The stop signals that this program takes on a thread of its own reach the child as usual.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t mask;
  if (SignalMaskBeforeStops(mask)) {
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  }
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

// Waits until `pid` has ended, without collecting it: until it is collected its number cannot be
// given to another process, which a stop might otherwise end in its place.
void AwaitEnd(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

// Starts the child and waits for it, as StartProcessAndWaitForEnd says; `program` as Spawn's
// `program_file`.
ProcessEnd StartAndWait(const std::vector<std::string>& argv, bool show, std::string* error_output,
                        const std::string& program) {
  ProcessEnd end;
  std::fflush(stdout);
  // The child writes its standard error into a pipe that is read here until the child, and
  // whatever it started with that error stream, has closed it.
  int pipe_fds[2] = {-1, -1};
  if (error_output != nullptr && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return end;
  pid_t pid = -1;
  {
    // A stop either comes before the child is started or finds it named.
    StopHold hold;
    pid = Spawn(argv, show, pipe_fds[1], program);
    if (pid > 0) EndOnStop(pid);
  }
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    return end;
  }
  end.started = true;
  if (pipe_fds[0] >= 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      if (n > 0) {
        AppendChildOutput(*error_output, std::string_view(buf, static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(pipe_fds[0]);
  }
  AwaitEnd(pid);
  {
    StopHold hold;
    ForgetChildOnStop(pid);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A child collected elsewhere has an unknown end, which does not count as a success.
  if (waited != pid) return end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

}  // namespace

ProcessEnd StartProcessAndWaitForEnd(const std::vector<std::string>& argv, bool show,
                                     std::string* error_output) {
  return StartAndWait(argv, show, error_output, {});
}

ProcessEnd StartCommandLineAndWait(std::string_view command_line, bool show,
                                   std::string* error_output, const std::string& program) {
  const std::vector<std::string> argv = SplitCommandLine(command_line);
  if (argv.empty()) return ProcessEnd{};
  return StartAndWait(argv, show, error_output, program);
}

bool StartProcessDetached(const std::vector<std::string>& argv) {
  // A double spawn would avoid a zombie; the window program reaps its children on exit instead.
  return Spawn(argv, true) >= 0;
}

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fallback;
  const std::string want_section = Lower(section);
  const std::string want_key = Lower(key);
  bool in_section = false;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      std::size_t close = t.find(']');
      in_section =
          close != std::string::npos && Lower(Trim(t.substr(1, close - 1))) == want_section;
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (Lower(Trim(t.substr(0, eq))) != want_key) continue;
    std::string value = Trim(t.substr(eq + 1));
    // A value in matching quotes loses them, as the Windows reader does.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > 2047) value.resize(2047);
    return value;
  }
  return fallback;
}

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  return WithSeparator(home != nullptr && *home != '\0' ? home : CurrentDir());
}

ClassicNumbers::ClassicNumbers() {
  locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (classic == static_cast<locale_t>(nullptr)) return;
  classic_ = classic;
  previous_ = uselocale(classic);
}

ClassicNumbers::~ClassicNumbers() {
  if (classic_ == nullptr) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(classic_));
}

}  // namespace korval
