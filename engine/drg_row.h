// A group's row of drg.inx, keyed "version#group": the attributes, texts, cost weight and trim
// points that the SPG rules and the completion read (columns in doc/index-format.md).
#pragma once

#include <string>
#include <string_view>

#include "engine/spg_record.h"
#include "lookup/read_mp_index.h"

namespace korval {

// Sets `key` to the row key of `group` under `cost_weight_version`, reusing its storage.
void DrgRowKey(std::string& key, std::string_view cost_weight_version, std::string_view group);

// The group's columns 1 and 3 into DrgAttribute1 and DrgAttribute3: what the SPG rules look at
// while they move a case between groups.
void ReadDrgAttributes1And3(IndexHandle drg, std::string_view key, TSPGRec& rec);

// Every DRG-table field of the case record from the row keyed `key`; the texts in `language`
// (the columns to the right for a language other than 'D'). Absent columns read as empty.
void FillDrgAttributes(IndexHandle drg, std::string_view key, char language, TSPGRec& rec);

}  // namespace korval
