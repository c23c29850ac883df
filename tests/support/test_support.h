// Helpers shared by the test binaries: temporary folders, files, and running the real programs.
#pragma once

#include <string>
#include <vector>

namespace korval::test {

// How the file name of a program ends: "" on Linux, ".exe" on Windows.
extern const char kProgramSuffix[];

// Folder of the built programs (build/bin), ending in "/".
std::string BinDir();
// Root of the source tree, ending in "/".
std::string SourceDir();
// tests/data, ending in "/".
std::string TestDataDir();

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder, ending in "/".
  const std::string& path() const { return path_; }
  // path() + name.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The names of the files in `dir`, sorted.
std::vector<std::string> FilesIn(const std::string& dir);

// Copies the built program `name` (without kProgramSuffix) from BinDir() into `dir` (the engine
// reads its tables from its own folder, so it must be a copy, not a link). Returns the copy's
// path.
std::string InstallProgram(const std::string& name, const TempDir& dir);
// Copies a file from BinDir() into `dir` under the same name.
void InstallFile(const std::string& name, const TempDir& dir);
// Installs the engine with everything it expects in its own folder (tabgrouper, the bundled
// index files, korval.ini, auto.txt, the grouper's dictionaries); returns the engine's path.
std::string InstallBundledEngine(const TempDir& dir);

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path; Windows adds ".exe" when it has no ending) in folder `cwd`
// (empty: the current one), standard input from the null device, and returns its exit code and
// what it wrote.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "");

// Linux only: a program started by StartProgram and not yet waited for.
struct StartedProgram {
  int pid = -1;  // -1: it could not be started
  std::string program;
  std::string out_path;
  std::string err_path;
};
// Starts `argv` as RunProgram does (the interrupt and the request to end at their default action,
// whatever this process was given) and returns at once. The captured output is kept in `capture`.
StartedProgram StartProgram(const std::vector<std::string>& argv, const TempDir& capture,
                            const std::string& cwd = "");
// Waits for the started program; one that has not ended after `seconds` is killed and its result
// says so (exit code -1, "did not end within N s" on its standard error). A program ended by a
// signal gives 128 + the signal's number.
ProcessResult FinishProgram(const StartedProgram& started, int seconds);

// Cuts the lookup image and its trailer off an index file, leaving the database alone: the file
// of an older inxtool, whose rows are read.
void StripIndexImage(const std::string& path);

// Builds the index file `inx` from TSV text with the real inxtool; fails the test on refusal.
void BuildIndex(const std::string& inx, const std::string& tsv);

// Makes a device node at `path` that behaves as a full disk (the "full" device: every write
// fails with "no space left"); false where the user may not make device nodes (not root).
bool MakeFullDevice(const std::string& path);
// Makes a device node at `path` that takes every write and keeps nothing (the null device);
// false where the user may not make device nodes.
bool MakeNullDevice(const std::string& path);

// Splits `text` at CR LF (or LF) into lines; a final line end gives no empty last element.
std::vector<std::string> Lines(const std::string& text);

// The lines of the engine's standard error that report the end of a normal run: the findings
// line ("korval: N cases with findings (...): FILE") and the summary line ("korval: C cases read,
// R result lines written, ...").
bool IsEndLine(const std::string& line);
// The lines of the engine's standard error that are neither warnings, notes nor end lines: a
// stop's reason (exactly one for every stop).
std::vector<std::string> StopReasons(const std::string& err);

}  // namespace korval::test
