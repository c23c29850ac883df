// The engine installed in a temporary folder with small DRG tables, and test grouper scripts
// that record the argument vector they were started with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace korval::test {

inline std::string PipelineData(const std::string& name) {
  return ReadFile(TestDataDir() + std::string("pipeline/") + name);
}

// What the test grouper does after recording its arguments and the input it was given.
enum class GrouperAction {
  kGroup,  // runs the real tabgrouper with the same arguments
  kWriteNothing,
  kWrite127,  // writes 127 bytes of output
  kWrite128,
  kGroupFirstRecordOnly,  // runs tabgrouper, then keeps only its first output record
};

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korval_ = InstallProgram("korval", dir_);
    tabgrouper_ = InstallProgram("tabgrouper", dir_);
    BuildIndex(dir_ / "drg.inx", PipelineData("drg.tsv"));
    BuildIndex(dir_ / "dom.inx", "cw6.0_Lnone_0\tKEY\n");
    WriteFile(dir_ / "auto.txt", PipelineData("auto.txt"));
  }

  // Writes korval.ini with section 3MGROUPER; an empty `path` or `app` leaves that key out.
  void WriteIni(const std::string& path, const std::string& app) {
    std::string ini = "[3MGROUPER]\r\n";
    if (!path.empty()) ini += std::string("Path=") + path + "\r\n";
    if (!app.empty()) ini += std::string("AppName=") + app + "\r\n";
    WriteFile(dir_ / "korval.ini", ini);
  }

  // Writes the grouper script `folder`/`name` (folder relative to the engine's folder) and, when
  // `dictionaries` is not empty, the fixture dictionaries into `folder`/`dictionaries`.
  void WriteGrouper(const std::string& folder, const std::string& name, GrouperAction action,
                    const std::string& dictionaries = "") {
    std::filesystem::create_directories(dir_ / folder);
    if (!dictionaries.empty()) {
      std::filesystem::create_directories(dir_ / folder + std::string("/") + dictionaries);
      WriteFile(dir_ / folder + std::string("/") + dictionaries + "swissin2009.dic",
                PipelineData("in.dic"));
      WriteFile(dir_ / folder + std::string("/") + dictionaries + "swissout2009.dic",
                PipelineData("out.dic"));
    }
    const std::string args_file = dir_ / "args.txt";
    const std::string seen_file = dir_ / "seen.gri";
    std::string script = "#!/bin/sh\n";
    script.append(": > '").append(args_file).append("'\n");
    script.append("for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> '")
        .append(args_file)
        .append("'; done\n");
    script.append("cp \"$2\" '").append(seen_file).append("'\n");
    switch (action) {
      case GrouperAction::kGroup:
        script += std::string("exec '") + tabgrouper_ + "' \"$@\"\n";
        break;
      case GrouperAction::kWriteNothing:
        break;
      case GrouperAction::kGroupFirstRecordOnly:
        script += std::string("'") + tabgrouper_ + "' \"$@\" || exit 1\n";
        script += "head -c 1965 \"$4\" > \"$4.first\" && mv \"$4.first\" \"$4\"\n";
        break;
      case GrouperAction::kWrite127:
        script += "head -c 127 /dev/zero > \"$4\"\n";
        break;
      case GrouperAction::kWrite128:
        script += "head -c 128 /dev/zero > \"$4\"\n";
        break;
    }
    std::string path = dir_ / folder + std::string("/") + name;
    WriteFile(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }

  // The usual set-up: korval.ini names grouper/run.sh, dictionaries beside it, real grouping.
  void UseGroupingScript() {
    WriteIni("grouper", "run.sh");
    WriteGrouper("grouper", "run.sh", GrouperAction::kGroup, "./");
  }

  ProcessResult Korval(std::vector<std::string> args) {
    args.insert(args.begin(), korval_);
    return RunProgram(args, dir_.path());
  }

  // The argument vector the grouper script received, program first; empty when it never ran.
  std::vector<std::string> GrouperArgs() {
    if (!Exists(dir_ / "args.txt")) return {};
    return Lines(ReadFile(dir_ / "args.txt"));
  }

  TempDir dir_;
  std::string korval_;
  std::string tabgrouper_;
};

}  // namespace korval::test
