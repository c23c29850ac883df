// A stand-in for korval in the window's tests, on both systems. It records its arguments in
// args.txt in the current folder (one a line) and does what stub.txt there says, one
// "key=value" a line:
//   size=N           writes a result file of N zero bytes beside the input (its name with
//                    "_drg.txt"); a negative N writes none
//   result_from=F    copies F as that result file
//   stderr_from=F    copies F to standard error
//   findings_from=F  copies F as the findings file beside the result ("_drg_findings.csv")
//   sleep=MS         waits that long before ending
//   exit=N           ends with exit code N (0 when not given)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "common/korval_global.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string args;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    args += arg + "\n";
    if (arg.rfind("-infile=", 0) == 0) input = arg.substr(8);
  }
  Write("args.txt", args);

  std::map<std::string, std::string> says;
  std::istringstream control(Read("stub.txt"));
  for (std::string line; std::getline(control, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) says[line.substr(0, eq)] = line.substr(eq + 1);
  }
  const std::string result = korval::ChangeFileExt(input, "_drg.txt");
  std::remove(result.c_str());
  if (says.count("size") && std::stol(says["size"]) >= 0)
    Write(result, std::string(static_cast<std::size_t>(std::stol(says["size"])), '\0'));
  if (says.count("result_from")) Write(result, Read(says["result_from"]));
  if (says.count("findings_from"))
    Write(korval::ChangeFileExt(result, "_findings.csv"), Read(says["findings_from"]));
  if (says.count("stderr_from")) {
    const std::string text = Read(says["stderr_from"]);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  if (says.count("sleep"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(says["sleep"])));
  return says.count("exit") ? std::stoi(says["exit"]) : 0;
}
