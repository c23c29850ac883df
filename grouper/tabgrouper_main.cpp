// tabgrouper: the table-driven stand-in for the outside DRG grouper.
#include <cstdio>
#include <string>
#include <vector>

#include "common/stop_signals.h"
#include "grouper/tabgrouper.h"

int main(int argc, char** argv) {
  // Ended from outside (by the engine's stop), it leaves no output file behind.
  korval::CatchStopSignals("tabgrouper", "no output written");
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string err;
  int code = korval::TabGrouperMain(args, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
