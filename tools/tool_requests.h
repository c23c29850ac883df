// --help and --version of the tools beside the tables (inxtool, medstat_gen): the usage, or the
// program's version with the cost-weight versions of the drg.inx in its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/platform.h"
#include "lookup/index_meta.h"

namespace korval {

// The exit code when `args` ask for --help or --version (answered on standard output); nothing
// when they ask for neither.
inline std::optional<int> AnswerToolRequest(const std::vector<std::string>& args,
                                            std::string_view usage, std::string_view program) {
  switch (FindStandardRequest(args)) {
    case StandardRequest::kHelp:
      return WriteHelp(usage);
    case StandardRequest::kVersion:
      return WriteVersion(ProgramVersionLine(program),
                          {CostWeightVersionsLine(ProgramDir() + "drg.inx")});
    case StandardRequest::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace korval
