// The code pools of the synthetic MEDSTAT generator: diagnosis and procedure codes taken from the
// dom.inx sources (lists, tables and mappings of every cost-weight version), beside a built-in
// pool of common codes so that the generator works without tables too.
#pragma once

#include <string>
#include <vector>

namespace korval {

struct MedstatCodePools {
  std::vector<std::string> table_diagnoses;    // from the tables; may be empty
  std::vector<std::string> table_procedures;   // from the tables; may be empty
  std::vector<std::string> diagnoses;          // built-in, never empty
  std::vector<std::string> procedures;         // built-in, never empty
  std::vector<std::string> newborn_diagnoses;  // principal diagnoses of newborns
  std::vector<std::string> z_codes;            // follow-up and therapy-session codes
};

// Reads the table codes from `tables`: a built dom.inx, or a folder whose dom/*.tsv are its
// sources (keys "cw<version>_<name>_<code>" of the diagnosis and procedure lists and tables and
// of the "YICD"/"YCHOP" mappings; both give the same codes). The codes come sorted and without
// duplicates, so that the same tables always give the same pools. False, with the reason in
// `error`, when `tables` cannot be read.
bool LoadCodePools(const std::string& tables, MedstatCodePools& pools, std::string& error);

}  // namespace korval
