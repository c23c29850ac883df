// Windows parts of the test support: temporary folders, running programs, device nodes.
#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "common/filetool.h"
#include "tests/support/test_support.h"

namespace korval::test {

namespace fs = std::filesystem;

const char kProgramSuffix[] = ".exe";

TempDir::TempDir() {
  const std::string base = fs::temp_directory_path().string();
  std::random_device random;
  // Only a name that is already taken is worth another try; after any other error a new name would
  // not help, so the loop ends and the exception follows.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "korval-test-%08x", random());
    std::string made = base + (base.back() == '\\' ? "" : "\\") + name;
    if (::CreateDirectoryA(made.c_str(), nullptr)) {
      path_ = made + "\\";
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary folder in " + base);
}

// Starts the program, waits without a time limit and reads back what it wrote to two files in a
// folder of its own. Files, unlike pipes, cannot fill up and block the child while this side
// waits.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
  ProcessResult result;
  TempDir capture;
  // TRUE makes the handles inheritable; together with the TRUE given to CreateProcessA this lets
  // the child use them as its standard streams.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&inherit](const std::string& path, DWORD access, DWORD disposition) {
    return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in = open("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = open(capture / "stdout", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = open(capture / "stderr", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // CreateProcessA takes one writable command line, not a list. As no application name is given,
  // Windows takes the program from the first word of this line.
  std::string line = JoinCommandLine(argv);
  PROCESS_INFORMATION process{};
  const bool started = !argv.empty() &&
                       ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  // The child holds its own inherited copies, so these are closed whether or not the start
  // succeeded.
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  if (!started) {
    result.err = "cannot start " + (argv.empty() ? std::string() : argv[0]);
    return result;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  // Codes above the range of int turn negative: 0xC0000005, an access violation, becomes
  // -1073741819.
  result.exit_code = static_cast<int>(code);
  result.out = ReadFile(capture / "stdout");
  result.err = ReadFile(capture / "stderr");
  return result;
}

// False tells the caller that no node was made; here that is the answer for each path.
bool MakeFullDevice(const std::string&) { return false; }
bool MakeNullDevice(const std::string&) { return false; }

}  // namespace korval::test
