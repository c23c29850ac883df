// tabgrouper: the table-driven stand-in for the outside DRG grouper.
#include <cstdio>
#include <string>
#include <vector>

#include "grouper/tabgrouper.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string err;
  int code = korval::TabGrouperMain(args, err);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
