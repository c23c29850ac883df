// korval_measure: runs a command and prints its wall time and peak memory, or copies files as
// the input/output floor of a run.
//
//   korval_measure run CMD [ARGS...]       -> "seconds=S maxrss_kb=K exit=E"
//   korval_measure copy OUT BYTES IN...    -> reads every IN through a buffer, writes BYTES bytes
//                                             to OUT the same way; "seconds=S"
//   korval_measure open FILE.inx...        -> opens the index files as the engine does;
//                                             "seconds=S" (in this fresh process)
//   korval_measure twice NOOP              -> starts the trivial program NOOP twice, one after
//                                             the other: the floor of a run that starts two
//                                             processes; "seconds=S"
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/read_mp_index.h"

extern char** environ;

namespace {

int Run(int argc, char** argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "korval_measure: cannot start %s\n", argv[0]);
    return 2;
  }
  (void)argc;
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The processor time beside the wall time: on a shared machine the wall time also counts the
  // waits for a core.
  double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("seconds=%.6f maxrss_kb=%ld exit=%d cpu=%.6f\n", seconds, usage.ru_maxrss, code,
              cpu);
  return 0;
}

int Copy(const char* out_path, long long bytes, int n, char** inputs) {
  auto start = std::chrono::steady_clock::now();
  std::vector<char> buf(1 << 18);
  for (int i = 0; i < n; ++i) {
    std::FILE* in = std::fopen(inputs[i], "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "korval_measure: cannot open %s\n", inputs[i]);
      return 2;
    }
    while (std::fread(buf.data(), 1, buf.size(), in) > 0) {
    }
    std::fclose(in);
  }
  std::FILE* out = std::fopen(out_path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "korval_measure: cannot create %s\n", out_path);
    return 2;
  }
  std::memset(buf.data(), 'x', buf.size());
  for (long long left = bytes; left > 0;) {
    std::size_t n_write = left < static_cast<long long>(buf.size()) ? static_cast<std::size_t>(left)
                                                                    : buf.size();
    if (std::fwrite(buf.data(), 1, n_write, out) != n_write) return 2;
    left -= static_cast<long long>(n_write);
  }
  if (std::fclose(out) != 0) return 2;
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds=%.4f\n", seconds);
  return 0;
}

}  // namespace

int Open(int n, char** files) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    std::string why;
    if (!korval::ReadMPIndex_IsOpen(korval::ReadMPIndex_Open(files[i], &why))) {
      std::fprintf(stderr, "korval_measure: %s\n", why.c_str());
      return 2;
    }
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds=%.5f\n", seconds);
  return 0;
}

int Twice(const char* noop) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2; ++i) {
    char* argv[] = {const_cast<char*>(noop), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, noop, nullptr, nullptr, argv, environ) != 0) return 2;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds=%.5f\n", seconds);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "twice") == 0) return Twice(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "open") == 0) return Open(argc - 2, argv + 2);
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return Run(argc - 2, argv + 2);
  if (argc >= 5 && std::strcmp(argv[1], "copy") == 0)
    return Copy(argv[2], std::atoll(argv[3]), argc - 4, argv + 4);
  std::fprintf(stderr,
               "usage: korval_measure run CMD [ARGS...] | copy OUT BYTES IN... | open FILE... | "
               "twice NOOP\n");
  return 2;
}
