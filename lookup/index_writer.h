// Writing an index file (layout in lookup/index_schema.h and doc/index-format.md).
#pragma once

#include <string>
#include <vector>

#include "lookup/index_source.h"

namespace korval {

// Writes `rows` (code page 1252 bytes, keys unique) as the index file `path`, recording `sources`
// as the names of the source files. The file is written whole beside `path` under a temporary name
// and then renamed over `path`, so `path` holds either its old contents or the complete new index,
// never a part. Returns false and sets `error` (naming the file) when the file cannot be written;
// `path` is then left as it was and the temporary file is removed.
// The rows are not checked: the limits on keys and values are ReadIndexSources's business.
// `catalogue`, when not empty, is recorded as the meta row "catalogue" (kCatalogueMeta): which
// catalogue the tables are, for the programs that report on results made with them.
bool WriteIndexFile(const std::string& path, const std::vector<IndexRow>& rows,
                    const std::vector<std::string>& sources, std::string& error,
                    const std::string& catalogue = {});

}  // namespace korval
