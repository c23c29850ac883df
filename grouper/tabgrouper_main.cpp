// tabgrouper: the table-driven stand-in for the outside DRG grouper.
#include <iostream>
#include <string>
#include <vector>

#include "grouper/tabgrouper.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return korval::TabGrouperMain(args, std::cerr);
}
