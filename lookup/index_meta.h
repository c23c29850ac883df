// The meta rows of an index file (lookup/index_schema.h), for programs that want to know what an
// index holds beside its rows: which catalogue it is, and which cost-weight versions it holds.
#pragma once

#include <string>

namespace korval {

// Reads the meta row `name` of the index file `path` into `value`. False, with `value` empty,
// when the file cannot be opened as an index file or has no such row.
bool ReadIndexMeta(const std::string& path, const std::string& name, std::string& value);

// True when the index file `path` is marked as the bundled demonstration catalogue.
bool IsDemonstrationCatalogue(const std::string& path);

// One line for a version answer: the cost-weight versions whose rows the DRG index `path` holds
// and its catalogue, "drg.inx (/usr/lib/korvalen/drg.inx): cost-weight versions 3.1, 6.0;
// catalogue demonstration", or why it cannot be opened.
std::string CostWeightVersionsLine(const std::string& path);

}  // namespace korval
