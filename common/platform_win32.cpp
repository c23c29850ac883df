// Windows implementation of the platform unit (the ANSI calls: names are bytes in the system's
// code page, as the engine keeps them).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/filetool.h"
#include "common/platform.h"
#include "common/stop_signals.h"

namespace korval {

const char kPathSeparator = '\\';
const char kProgramSuffix[] = ".exe";

namespace {

// The errno value that tells the C runtime's callers (strerror) what a Windows call reported.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Closes a handle when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens what stands at `path` for asking about it: folders too, and with `at_name` the link
// itself instead of its target.
HANDLE OpenForQuery(const std::string& path, bool at_name, DWORD access = FILE_READ_ATTRIBUTES) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (at_name ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return ::CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// The reparse tags that make a name a link: a symbolic link or a junction.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// What stands at an open name: a link, a folder, a file on disk, or something else (a device).
enum class Kind { kLink, kFolder, kFile, kOther };

Kind KindOf(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
    return ::GetFileType(h) == FILE_TYPE_DISK ? Kind::kFile : Kind::kOther;
  }
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tag.ReparseTag)) {
    return Kind::kLink;
  }
  if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::kFolder;
  return ::GetFileType(h) == FILE_TYPE_DISK ? Kind::kFile : Kind::kOther;
}

// What a new file may take the place of: a file on disk, or a link itself.
bool IsReplaceable(Kind kind) { return kind == Kind::kFile || kind == Kind::kLink; }

// True when a link (symbolic link or junction) stands at the name itself.
bool IsLinkAtName(const std::string& path) {
  Handle h(OpenForQuery(path, /*at_name=*/true));
  return h.ok() && KindOf(h.get()) == Kind::kLink;
}

// Deletes what stands at the name when `wanted` holds for it: through the handle that was
// checked, so that nothing swapped in between is deleted.
template <typename Wanted>
void DeleteAtName(const std::string& path, Wanted wanted) {
  Handle h(OpenForQuery(path, /*at_name=*/true, DELETE | FILE_READ_ATTRIBUTES));
  if (!h.ok() || !wanted(KindOf(h.get()))) return;
  FILE_DISPOSITION_INFO dispose{TRUE};
  ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

// The final path of an open file or folder, without the "\\?\" that the call puts before it.
std::string FinalPath(HANDLE h) {
  char buf[MAX_PATH + 1];
  DWORD n = ::GetFinalPathNameByHandleA(h, buf, sizeof buf, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  std::string path;
  if (n > 0 && n < sizeof buf) {
    path.assign(buf, n);
  } else if (n >= sizeof buf) {
    path.resize(n);
    n = ::GetFinalPathNameByHandleA(h, path.data(), n + 1, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    path.resize(n < path.size() ? n : path.size());
  }
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return path.erase(0, 6).replace(0, 1, "\\\\");
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// The absolute form of `path` ("." and ".." gone, "\" between folders).
std::string FullPath(const std::string& path) {
  char buf[MAX_PATH + 1];
  DWORD n = ::GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  if (n == 0) return path;
  if (n < sizeof buf) return std::string(buf, n);
  std::string full(n, '\0');
  n = ::GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
  full.resize(n < full.size() ? n : full.size());
  return full;
}

// The absolute form of `path` with its folders resolved; the last part is taken as it stands.
std::string ResolvedFolderPath(const std::string& path) {
  std::string full = FullPath(path);
  std::size_t slash = full.find_last_of("\\/");
  if (slash == std::string::npos) return full;
  std::string folder = full.substr(0, slash + 1);
  std::string name = full.substr(slash + 1);
  Handle h(OpenForQuery(folder, /*at_name=*/false));
  if (h.ok()) {
    std::string resolved = FinalPath(h.get());
    if (!resolved.empty()) folder = WithSeparator(resolved);
  }
  return folder + name;
}

// Letter case does not tell two Windows names apart.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  auto wide = [](const std::string& s) {
    int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  };
  std::wstring wa = wide(a), wb = wide(b);
  return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

// A C stream for writing bytes on the open file `h`, which it then owns; null (with errno) when
// none can be made, and `h` is closed.
std::FILE* FileOfHandle(Handle& h) {
  int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  h.release();
  std::FILE* file = ::_fdopen(fd, "wb");
  if (file == nullptr) {
    int saved = errno;
    ::_close(fd);
    errno = saved;
  }
  return file;
}

}  // namespace

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut off: try again with more room
  }
}

std::string ProgramDir() {
  std::string exe = ProgramPath();
  std::size_t slash = exe.find_last_of("\\/");
  if (slash == std::string::npos) return WithSeparator(CurrentDir());
  return exe.substr(0, slash + 1);
}

bool IsRelativePath(const std::string& path) {
  if (path.empty()) return true;
  // "\x", "/x" and "\\server\share" start from a root; "C:x" and "C:\x" name their drive.
  if (IsPathSeparator(path[0])) return false;
  const char c = path[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return !(letter && path.size() >= 2 && path[1] == ':');
}

bool SetCurrentDir(const std::string& dir) { return ::SetCurrentDirectoryA(dir.c_str()) != 0; }

std::string CurrentDir() {
  DWORD n = ::GetCurrentDirectoryA(0, nullptr);
  if (n == 0) return ".";
  std::string dir(n, '\0');
  n = ::GetCurrentDirectoryA(n, dir.data());
  dir.resize(n < dir.size() ? n : dir.size());
  return dir;
}

bool FileExists(const std::string& path) {
  Handle h(OpenForQuery(path, /*at_name=*/false));
  return h.ok() && KindOf(h.get()) != Kind::kFolder;
}

namespace {

// A name in the device namespace ("\\.\pipe\x", "\\.\COM1"): opening it can connect to a pipe
// or a device.
bool IsDeviceName(const std::string& path) {
  return path.size() >= 4 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
         path[2] == '.' && IsPathSeparator(path[3]);
}

}  // namespace

std::int64_t FileSizeOf(const std::string& path) {
  if (IsDeviceName(path)) return -1;
  Handle h(::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return -1;
  LARGE_INTEGER size;
  if (::GetFileType(h.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(h.get(), &size)) return -1;
  return size.QuadPart;
}

std::int64_t SizeOfOpenFile(std::FILE* file) {
  if (file == nullptr) return -1;
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  LARGE_INTEGER size;
  if (h == INVALID_HANDLE_VALUE || ::GetFileType(h) != FILE_TYPE_DISK ||
      !::GetFileSizeEx(h, &size)) {
    return -1;
  }
  return size.QuadPart;
}

bool IsNamedPipe(const std::string& path) {
  if (!IsDeviceName(path) || path.size() < 9) return false;
  std::string kind = path.substr(4, 5);
  for (char& c : kind)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return kind == "pipe\\" || kind == "pipe/";
}

void DeleteFileQuietly(const std::string& path) {
  // A regular file or a link goes; a device ("NUL", "CON", "\\.\..."), a folder or anything else
  // stays.
  DeleteAtName(path, [](Kind kind) { return IsReplaceable(kind); });
}

bool IsWrittenInPlace(const std::string& path) {
  Handle h(OpenForQuery(path, /*at_name=*/true));
  return h.ok() && KindOf(h.get()) == Kind::kOther;
}

int NameRefusesWriting(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  return 0;
}

std::FILE* CreateForWriting(const std::string& path, bool replace_link) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (replace_link) {
    DeleteAtName(path, [](Kind kind) { return kind == Kind::kLink; });
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  }
  // Shared as a file opened by the C runtime is: others may read, write, rename and delete.
  Handle h(::CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, flags,
                         nullptr));
  if (!h.ok()) {
    errno = ErrnoOf(::GetLastError());
    return nullptr;
  }
  if (replace_link && KindOf(h.get()) == Kind::kLink) {
    errno = ELOOP;  // a link was planted after the one at the name was removed
    return nullptr;
  }
  return FileOfHandle(h);
}

std::FILE* CreateNewForWriting(const std::string& path) {
  Handle h(::CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    errno = ErrnoOf(::GetLastError());
    return nullptr;
  }
  return FileOfHandle(h);
}

void ReplaceFileWith(const std::string& from, const std::string& to, std::error_code& ec) {
  // MinGW's rename is MoveFileExW with MOVEFILE_REPLACE_EXISTING: one step.
  std::filesystem::rename(from, to, ec);
}

bool TruncateOpenFile(std::FILE* file, std::int64_t size) {
  return ::_chsize_s(::_fileno(file), size) == 0;
}

FileLocation LocateFile(const std::string& path, bool written) {
  FileLocation where;
  if (written && IsLinkAtName(path)) {
    where.path = ResolvedFolderPath(path);  // the link gives way to a new file at its place
    return where;
  }
  Handle h(OpenForQuery(path, /*at_name=*/false));
  BY_HANDLE_FILE_INFORMATION info;
  if (h.ok() && ::GetFileInformationByHandle(h.get(), &info)) {
    where.exists = true;
    where.device = info.dwVolumeSerialNumber;
    where.node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    where.path = FinalPath(h.get());
    if (!where.path.empty()) return where;
  }
  where.path = ResolvedFolderPath(path);
  return where;
}

bool SameFile(const FileLocation& a, const FileLocation& b) {
  if (a.exists && b.exists) return a.device == b.device && a.node == b.node;
  return SameNameIgnoringCase(a.path, b.path);
}

std::string ResolveProgram(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return name;
  // CreateProcess adds ".exe" to a name without an extension.
  const std::string file = name.find('.') == std::string::npos ? name + ".exe" : name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t semicolon = folders.find(';');
    std::string folder(folders.substr(0, semicolon));
    folders =
        semicolon == std::string_view::npos ? std::string_view() : folders.substr(semicolon + 1);
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    // Only a folder from a drive's root ("C:\x") or a share ("\\server\x"); an empty entry,
    // ".", "x", "\x" and "C:x" hang on the current folder or drive.
    const bool from_drive = folder.size() >= 3 && folder[1] == ':' && IsPathSeparator(folder[2]);
    const bool share =
        folder.size() >= 2 && IsPathSeparator(folder[0]) && IsPathSeparator(folder[1]);
    if (!from_drive && !share) continue;
    const std::string candidate = WithSeparator(folder) + file;
    Handle h(OpenForQuery(candidate, /*at_name=*/false));
    if (h.ok() && KindOf(h.get()) == Kind::kFile) return candidate;
  }
  return {};
}

namespace {

// What CreateProcess is given as its program for a line whose first word is `first_word`, into
// `application`: empty for a name that holds a folder (CreateProcess takes it as it stands and
// adds ".exe"), the file ResolveProgram finds for a bare name (CreateProcess would look beside
// this program and in the current folder first), or `program` when given. False when a bare
// name is found nowhere.
bool ApplicationToStart(const std::string& first_word, const std::string& program,
                        std::string& application) {
  if (!program.empty()) {
    application = program;
    return true;
  }
  application.clear();
  if (first_word.find_first_of("\\/:") != std::string::npos) return true;
  application = ResolveProgram(first_word);
  return !application.empty();
}

// A job that ends the processes in it when its last handle goes: when this program ends in any
// way, also when it is killed. Null where jobs are not to be had.
HANDLE KillOnCloseJob() {
  HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

ProcessEnd StartCommandLineAndWait(std::string_view command_line, bool show,
                                   std::string* error_output, const std::string& program) {
  ProcessEnd end;
  const std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return end;
  std::string application;
  if (!ApplicationToStart(words[0], program, application)) return end;
  std::fflush(stdout);
  std::fflush(stderr);

  // The child gets the standard handles of this process or, hidden, the null device for its
  // output; nothing else of ours is inherited (the handles are duplicated inheritable for it).
  HANDLE self = ::GetCurrentProcess();
  auto inheritable = [self](HANDLE h) {
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(self, h, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
      return INVALID_HANDLE_VALUE;
    }
    return copy;
  };
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle null_device(show ? INVALID_HANDLE_VALUE
                          : ::CreateFileA("NUL", GENERIC_WRITE, kShareAll, &inherit,
                                          OPEN_EXISTING, 0, nullptr));
  Handle in(inheritable(::GetStdHandle(STD_INPUT_HANDLE)));
  Handle out(show ? inheritable(::GetStdHandle(STD_OUTPUT_HANDLE)) : INVALID_HANDLE_VALUE);
  Handle err(show ? inheritable(::GetStdHandle(STD_ERROR_HANDLE)) : INVALID_HANDLE_VALUE);
  // With `error_output` the child's standard error is the write end of a pipe read here.
  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  if (error_output != nullptr) {
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return end;
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  }
  Handle error_read(read_end);
  Handle error_write(write_end);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.get();
  startup.hStdOutput = show ? out.get() : null_device.get();
  startup.hStdError = error_output != nullptr ? error_write.get()
                      : show                  ? err.get()
                                              : null_device.get();
  DWORD creation = 0;
  if (!show) {
    // No console window flashes up for a hidden grouper or engine.
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    creation |= CREATE_NO_WINDOW;
  }
  // A program that catches the stop signals (the engine) leaves no child running after it: the
  // child is started held, put in a job that ends it with this program, and let go.
  Handle job(StopSignalsCaught() ? KillOnCloseJob() : nullptr);
  if (job.ok()) creation |= CREATE_SUSPENDED;
  // CreateProcess may write into the line it is given.
  std::string line(command_line);
  PROCESS_INFORMATION process{};
  {
    // A stop either comes before the child is started or finds it named.
    StopHold hold;
    if (!::CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                          nullptr, TRUE, creation, nullptr, nullptr, &startup, &process)) {
      return end;
    }
    if (job.ok()) {
      ::AssignProcessToJobObject(job.get(), process.hProcess);
      ::ResumeThread(process.hThread);
    }
    EndOnStop(reinterpret_cast<std::intptr_t>(process.hProcess));
  }
  ::CloseHandle(process.hThread);
  end.started = true;
  if (error_output != nullptr) {
    // Our copy of the write end goes, so that the pipe breaks when the child's copies are gone.
    ::CloseHandle(error_write.release());
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(error_read.get(), buf, sizeof buf, &n, nullptr) && n > 0) {
      AppendChildOutput(*error_output, std::string_view(buf, n));
    }
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  {
    StopHold hold;
    ForgetChildOnStop(reinterpret_cast<std::intptr_t>(process.hProcess));
  }
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) {
    end.exited = true;
    end.exit_code = static_cast<int>(code);
  }
  ::CloseHandle(process.hProcess);
  return end;
}

ProcessEnd StartProcessAndWaitForEnd(const std::vector<std::string>& argv, bool show,
                                     std::string* error_output) {
  if (argv.empty() || argv[0].empty()) return ProcessEnd{};
  return StartCommandLineAndWait(JoinCommandLine(argv), show, error_output);
}

bool StartProcessDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::string application;
  if (!ApplicationToStart(argv[0], {}, application)) return false;
  std::string line = JoinCommandLine(argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  // The system's own reader. A name without a folder would be looked for in the Windows folder;
  // it is read from the current one, as elsewhere.
  std::string name = file.find_first_of("\\/:") == std::string::npos ? ".\\" + file : file;
  char buf[2048];
  DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buf,
                                       sizeof buf, name.c_str());
  return std::string(buf, n);
}

std::string HomeDir() {
  const char* profile = std::getenv("USERPROFILE");
  if (profile != nullptr && *profile != '\0') return WithSeparator(profile);
  const char* drive = std::getenv("HOMEDRIVE");
  const char* home = std::getenv("HOMEPATH");
  if (drive != nullptr && home != nullptr && *home != '\0') {
    return WithSeparator(std::string(drive) + home);
  }
  return WithSeparator(CurrentDir());
}

// The Windows programs never leave the C locale, and the libraries built for them format numbers
// without it: nothing to do.
ClassicNumbers::ClassicNumbers() = default;
ClassicNumbers::~ClassicNumbers() = default;

}  // namespace korval
