// End-to-end: runs stopped from outside (Ctrl-C, a service stop) and inputs that can be read only
// once (a named pipe). The real engine and tabgrouper in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Long enough for any run here; a run that takes longer hangs.
constexpr int kRunSeconds = 60;

// Writes `bytes` into the named pipe `path` on a thread of its own, as another program would: it
// opens the pipe (waiting for a reader), writes, and closes it, or with `hold_open` keeps it open
// until Close, so that the reader waits for more.
class PipeWriter {
 public:
  PipeWriter(std::string path, std::string bytes, bool hold_open)
      : path_(std::move(path)), thread_([this, bytes = std::move(bytes), hold_open] {
          const int fd = ::open(path_.c_str(), O_WRONLY);
          std::size_t done = 0;
          while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;  // the reader is gone
            done += static_cast<std::size_t>(n);
          }
          while (hold_open && !released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if (fd >= 0) ::close(fd);
          ended_ = true;
        }) {}
  ~PipeWriter() { Close(); }
  // Ends the writing. A writer that no reader came for, or that the reader left, is let go: the
  // pipe is read here to its end.
  void Close() {
    if (!thread_.joinable()) return;
    released_ = true;
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    char buf[4096];
    while (!ended_) {
      if (reader < 0 || ::read(reader, buf, sizeof buf) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    thread_.join();
    if (reader >= 0) ::close(reader);
  }

 private:
  std::string path_;
  std::atomic<bool> released_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// True when no process `pid` runs any more (gone, or ended and not yet collected).
bool Ended(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  if (stat.empty()) return true;
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'Z';
}

class StoppedRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    korval_ = test::InstallBundledEngine(dir_);
    // A write into a pipe whose reader was stopped fails instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
  }

  std::vector<std::string> Engine(std::vector<std::string> args) const {
    args.insert(args.begin(), korval_);
    return args;
  }
  // Waits until a file whose name begins with `prefix` stands in the folder; false when the
  // program `pid` ends before.
  bool AppearsSoon(const std::string& prefix, int pid) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid != 0) {
        return false;
      }
      for (const std::string& name : test::FilesIn(dir_.path())) {
        if (name.rfind(prefix, 0) == 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The names in the folder that are temporary files.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const std::string& name : test::FilesIn(dir_.path())) {
      if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
  }
  void MakePipe(const std::string& name) const {
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0) << name;
  }

  TempDir dir_;
  std::string korval_;
};

// Before, SIGTERM and SIGINT ended korval at once: no reason, the old result deleted and a result
// of the cases done so far under the result's name, the grouper left running. Now the grouper is
// ended, the files written under temporary names are removed, one reason line, exit 128 + N.
TEST_F(StoppedRuns, AStoppedRunLeavesNoResult) {
  ProcessResult gen =
      test::RunProgram({test::BinDir() + "medstat_gen", "2000", "5", "long", dir_ / "big.dat"});
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  ASSERT_EQ(
      test::RunProgram(Engine({"-infile=big.dat", "-informat=MS", "-cw=6.0", "-grouper=1.11"}),
                       dir_.path())
          .exit_code,
      0);
  const std::string medstat = ReadFile(dir_ / "big.dat");
  gen = test::RunProgram(
      {test::BinDir() + "medstat_gen", "--spiges", "2000", "5", "long", dir_ / "big.xml"});
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  const std::string spiges = ReadFile(dir_ / "big.xml");
  const std::string text = ReadFile(dir_ / "big.txt");
  const std::string gro = ReadFile(dir_ / "big.gro");
  // A grouper that hands the stop to the engine itself, then runs on (or, ignoring the request
  // to end, has to be killed).
  for (const bool ignores : {false, true}) {
    const std::string name = ignores ? "deaf" : "stopper";
    WriteFile(dir_ / name, std::string("#!/bin/sh\n") + (ignores ? "trap '' TERM INT\n" : "") +
                               "echo $$ > grouper.pid\nkill -$SIGNAL $PPID\nexec sleep 60\n");
    fs::permissions(dir_ / name, fs::perms::owner_all);
  }

  enum class Stage { kConversion, kGrouper, kLoop };
  const struct Row {
    const char* what;
    Stage stage;
    int signal;
    const char* grouper;  // AppName in korval.ini
    std::vector<std::string> args;
    std::vector<std::string> kept;  // files of the run that are whole and stay
  } rows[] = {
      {"TERM during the MEDSTAT conversion",
       Stage::kConversion,
       SIGTERM,
       "tabgrouper",
       {"-infile=m.dat", "-informat=MS"},
       {}},
      {"INT during the MEDSTAT conversion, one thread",
       Stage::kConversion,
       SIGINT,
       "tabgrouper",
       {"-infile=m.dat", "-informat=MS", "-threads=1"},
       {}},
      {"TERM during the SpiGes conversion",
       Stage::kConversion,
       SIGTERM,
       "tabgrouper",
       {"-infile=m.xml", "-informat=SPIGES"},
       {}},
      {"TERM during the grouper run",
       Stage::kGrouper,
       SIGTERM,
       "stopper",
       {"-infile=m.dat", "-informat=MS"},
       {"m.txt", "m.gri"}},
      {"INT during the grouper run",
       Stage::kGrouper,
       SIGINT,
       "stopper",
       {"-infile=m.spi", "-informat=DRG"},
       {"m.gri"}},
      {"TERM to a grouper that ignores it",
       Stage::kGrouper,
       SIGTERM,
       "deaf",
       {"-infile=m.spi", "-informat=DRG"},
       {"m.gri"}},
      {"TERM during the result loop, four threads",
       Stage::kLoop,
       SIGTERM,
       "tabgrouper",
       {"-infile=m.spi", "-informat=DRG", "-no3m=", "-threads=4"},
       {"m.gro"}},
      {"INT during the result loop, one thread",
       Stage::kLoop,
       SIGINT,
       "tabgrouper",
       {"-infile=m.spi", "-informat=DRG", "-no3m=", "-threads=1"},
       {"m.gro"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const std::string& name : test::FilesIn(dir_.path())) {
      if (name.rfind("m.", 0) == 0 || name.rfind("m_", 0) == 0) fs::remove(dir_ / name);
    }
    WriteFile(dir_ / "korval.ini",
              std::string("[3MGROUPER]\r\nPath=.\r\nAppName=") + row.grouper + "\r\n");
    // An earlier run's result and findings: the run deletes them at its start.
    WriteFile(dir_ / "m_drg.txt", "an earlier result\r\n");
    WriteFile(dir_ / "m_drg_findings.csv", "earlier findings\r\n");
    const char* signal_name = row.signal == SIGTERM ? "TERM" : "INT";
    ::setenv("SIGNAL", signal_name, 1);

    std::unique_ptr<PipeWriter> writer;
    if (row.stage == Stage::kConversion) {
      const std::string input = row.args[0].substr(std::string("-infile=").size());
      MakePipe(input);
      writer =
          std::make_unique<PipeWriter>(dir_ / input, input == "m.xml" ? spiges : medstat, true);
    } else if (row.stage == Stage::kLoop) {
      MakePipe("m.spi");
      WriteFile(dir_ / "m.gro", gro);
      writer = std::make_unique<PipeWriter>(dir_ / "m.spi", text, true);
    } else if (row.args[0] == "-infile=m.dat") {
      WriteFile(dir_ / "m.dat", medstat);
    } else {
      WriteFile(dir_ / "m.spi", text);
    }
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"-cw=6.0", "-grouper=1.11"});
    TempDir capture;
    const test::StartedProgram run = test::StartProgram(Engine(args), capture, dir_.path());
    ASSERT_GE(run.pid, 0);
    if (row.stage != Stage::kGrouper) {
      // The stage has begun (its output stands under a temporary name) and cannot end: the pipe
      // is still open.
      ASSERT_TRUE(
          AppearsSoon(row.stage == Stage::kConversion ? "m.txt.tmp-" : "m_drg.txt.tmp-", run.pid));
      ::kill(run.pid, row.signal);
    }
    const ProcessResult p = test::FinishProgram(run, kRunSeconds);
    if (writer) writer->Close();

    EXPECT_EQ(p.exit_code, 128 + row.signal) << p.err;
    EXPECT_EQ(test::StopReasons(p.err),
              std::vector<std::string>{std::string("korval: stopped by signal ") + signal_name +
                                       ": no result written"})
        << p.err;
    EXPECT_FALSE(test::Exists(dir_ / "m_drg.txt"));
    EXPECT_FALSE(test::Exists(dir_ / "m_drg_findings.csv"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    if (row.stage == Stage::kGrouper) {
      EXPECT_FALSE(test::Exists(dir_ / "m.gro"));
      const std::string pid = test::Lines(ReadFile(dir_ / "grouper.pid")).at(0);
      EXPECT_TRUE(Ended(pid)) << "the grouper " << pid << " runs on";
    }
    if (row.stage == Stage::kConversion) {
      EXPECT_FALSE(test::Exists(dir_ / "m.txt"));
    }
    for (const std::string& kept : row.kept) {
      EXPECT_EQ(ReadFile(dir_ / kept), ReadFile(dir_ / ("big" + kept.substr(1)))) << kept;
    }
  }
  ::unsetenv("SIGNAL");
}

// Before, a stopped tabgrouper left its output cut short under the temporary name.
TEST_F(StoppedRuns, AStoppedGrouperLeavesNoOutput) {
  WriteFile(dir_ / "c.spi", ReadFile(test::SourceDir() + "data/samples/cases.spi"));
  ASSERT_EQ(test::RunProgram(Engine({"-infile=c.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11"}),
                             dir_.path())
                .exit_code,
            0);
  const std::string gri = ReadFile(dir_ / "c.gri");
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    MakePipe("in.gri");
    // Whole records and half of one more: the grouper waits for its end.
    PipeWriter writer(dir_ / "in.gri", gri.substr(0, gri.size() - 800), true);
    TempDir capture;
    const test::StartedProgram grouper =
        test::StartProgram({dir_ / "tabgrouper", "-i", "in.gri", "-u", "out.gro", "-it",
                            "swissin2009.dic", "-ut", "swissout2009.dic", "-e", "-g", "03111"},
                           capture, dir_.path());
    ASSERT_TRUE(AppearsSoon("out.gro.tmp", grouper.pid));
    ::kill(grouper.pid, number);
    const ProcessResult p = test::FinishProgram(grouper, kRunSeconds);
    writer.Close();
    EXPECT_EQ(p.exit_code, 128 + number) << p.err;
    EXPECT_EQ(p.err, std::string("tabgrouper: stopped by signal ") +
                         (number == SIGTERM ? "TERM" : "INT") + ": no output written\n");
    EXPECT_FALSE(test::Exists(dir_ / "out.gro"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    fs::remove(dir_ / "in.gri");
  }
}

// A result whose name leaves no room for a temporary name beside it (the folder's longest name) is
// written at its name, as before; a stop removes it all the same.
TEST_F(StoppedRuns, AResultWithoutRoomForATemporaryNameIsWrittenInPlace) {
  WriteFile(dir_ / "c.spi", ReadFile(test::SourceDir() + "data/samples/cases.spi"));
  const std::string long_name = std::string(245, 'r') + ".txt";
  for (const std::string& result : {std::string("short.txt"), long_name}) {
    const ProcessResult p = test::RunProgram(Engine({"-infile=c.spi", "-informat=DRG", "-cw=6.0",
                                                     "-grouper=1.11", "-outfile=" + result}),
                                             dir_.path());
    EXPECT_EQ(p.exit_code, 0) << p.err;
  }
  EXPECT_EQ(ReadFile(dir_ / long_name), ReadFile(dir_ / "short.txt"));
  ASSERT_FALSE(ReadFile(dir_ / "short.txt").empty());

  fs::remove(dir_ / long_name);
  fs::copy_file(dir_ / "c.gro", dir_ / "p.gro");
  MakePipe("p.spi");
  PipeWriter writer(dir_ / "p.spi", ReadFile(dir_ / "c.spi"), true);
  TempDir capture;
  const test::StartedProgram run =
      test::StartProgram(Engine({"-infile=p.spi", "-informat=DRG", "-no3m=", "-cw=6.0",
                                 "-grouper=1.11", "-outfile=" + long_name}),
                         capture, dir_.path());
  ASSERT_TRUE(AppearsSoon(long_name, run.pid));
  ::kill(run.pid, SIGTERM);
  const ProcessResult p = test::FinishProgram(run, kRunSeconds);
  writer.Close();
  EXPECT_EQ(p.exit_code, 128 + SIGTERM) << p.err;
  EXPECT_FALSE(test::Exists(dir_ / long_name));
}

// Before, a named pipe as input hung the run for good once its writer had closed: the engine
// opened the input a second time to learn its size (and the MEDSTAT conversion opened it again
// after the layout detection). Now it is read once; a run that would read it twice is refused.
TEST_F(StoppedRuns, APipeAsInputIsReadOnce) {
  const std::string samples = test::SourceDir() + "data/samples/";
  WriteFile(dir_ / "c.spi", ReadFile(samples + "cases.spi"));
  // The grouper's run, then the result of its output alone as -no3m gives it from a file.
  for (const bool no3m : {false, true}) {
    std::vector<std::string> args{"-infile=c.spi", "-informat=DRG", "-cw=6.0", "-grouper=1.11",
                                  "-outfile=c.txt"};
    if (no3m) args.push_back("-no3m=");
    ASSERT_EQ(test::RunProgram(Engine(args), dir_.path()).exit_code, 0);
  }
  // A SpiGes file of more bytes than a pipe holds at once, and its result read from a file.
  ProcessResult gen = test::RunProgram(
      {test::BinDir() + "medstat_gen", "--spiges", "300", "5", "long", dir_ / "s.xml"});
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  ASSERT_EQ(test::RunProgram(Engine({"-infile=s.xml", "-informat=SPIGES", "-cw=6.0",
                                     "-grouper=1.11", "-outfile=s_result.txt"}),
                             dir_.path())
                .exit_code,
            0);
  const struct Row {
    const char* what;
    std::string input;  // the pipe's bytes
    std::vector<std::string> args;
    int exit_code;
    std::string result;  // expected bytes of p_drg.txt; empty: none written
    const char* reason;  // a text of the stop's reason
  } rows[] = {
      {"an SPG input text with -no3m",
       ReadFile(samples + "cases.spi"),
       {"-infile=p.spi", "-informat=DRG", "-no3m="},
       0,
       ReadFile(dir_ / "c.txt"),
       nullptr},
      {"a MEDSTAT file",
       ReadFile(samples + "medstat_long.dat"),
       {"-infile=p.spi", "-informat=MS"},
       0,
       ReadFile(test::TestDataDir() + "data_check/medstat_long_6.0_1.11.txt"),
       nullptr},
      {"a SpiGes file, read whole on one thread",
       ReadFile(dir_ / "s.xml"),
       {"-infile=p.spi", "-informat=SPIGES"},
       0,
       ReadFile(dir_ / "s_result.txt"),
       nullptr},
      {"an SPG input text that the grouper's run would read twice",
       ReadFile(samples + "cases.spi"),
       {"-infile=p.spi", "-informat=DRG"},
       1,
       "",
       "the input file \"p.spi\" is a pipe, which this run would read twice"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const std::string& name : test::FilesIn(dir_.path())) {
      if (name.rfind("p.", 0) == 0 || name.rfind("p_", 0) == 0) fs::remove(dir_ / name);
    }
    fs::copy_file(dir_ / "c.gro", dir_ / "p.gro");
    MakePipe("p.spi");
    PipeWriter writer(dir_ / "p.spi", row.input, false);
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"-cw=6.0", "-grouper=1.11"});
    TempDir capture;
    const ProcessResult p =
        test::FinishProgram(test::StartProgram(Engine(args), capture, dir_.path()), kRunSeconds);
    writer.Close();
    EXPECT_EQ(p.exit_code, row.exit_code) << p.err;
    EXPECT_EQ(ReadFile(dir_ / "p_drg.txt"), row.result);
    if (row.reason != nullptr) {
      const std::vector<std::string> reasons = test::StopReasons(p.err);
      ASSERT_EQ(reasons.size(), 1u) << p.err;
      EXPECT_NE(reasons[0].find(row.reason), std::string::npos) << reasons[0];
      EXPECT_FALSE(test::Exists(dir_ / "p.gri"));
    }
  }
}

}  // namespace
}  // namespace korval
