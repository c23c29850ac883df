// The head of a SpiGes data file, read before a SpiGes run deletes or writes anything, and the
// reason a SpiGes run stops for what the reader refused.
#pragma once

#include <string>

#include "spiges/spiges_reader.h"

namespace korval {

// Reads the head of the file `path`, up to its root element, when the run's input is to be read
// as SpiGes: the reason a SpiGes run would stop there (not well-formed, not SpiGes, another
// version), empty when the head reads (or the file cannot be opened or is no regular file: the
// pipeline reports that). For the format check before anything is deleted or written.
std::string SpigesHeadProblem(const std::string& path);

// The reason a SpiGes run stops for `e`, naming the file, line and column.
std::string SpigesStopReason(const SpigesError& e);

}  // namespace korval
