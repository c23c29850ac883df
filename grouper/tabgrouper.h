// The stand-in grouper program: its command line (the one the engine builds) and the streaming
// loop that groups a grouper input file into a grouper output file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "grouper/grouper_dictionary.h"

namespace korval {

struct TabGrouperOptions {
  std::string input;              // -i
  std::string output;             // -u
  std::string input_dictionary;   // -it
  std::string output_dictionary;  // -ut
  bool extended = false;          // -e (accepted; the output record is always the full one)
  std::string version_code;       // -g, e.g. "03111" (accepted and checked, not used)
  bool help = false;              // -h or --help
};

// Reads `args` (without the program name) into `options`. False with a message in `error` for an
// unknown option, a missing value, a repeated option or a missing required option.
bool ParseTabGrouperArgs(const std::vector<std::string>& args, TabGrouperOptions& options,
                         std::string& error);

// A grouper input or output file that cannot be used, with the file and place in the message.
class GroupingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Groups every record of `input` into `output`, written first under a temporary name beside it
// and renamed when complete, so that a failed run leaves no output file. Returns the number of
// records. Throws GroupingError.
std::uint64_t GroupFile(const GrouperDictionary& dict, const std::string& input,
                        const std::string& output);

// The whole program: exit code 0 when grouped, 1 when a dictionary, the input or the output
// failed, 2 for a bad command line; --help and --version answer on the standard output. Messages
// are appended to `err` (the program writes them to
// the standard error; no stream library is started for them, which a grouper started once per
// case would pay for at every start).
int TabGrouperMain(const std::vector<std::string>& args, std::string& err);

}  // namespace korval
