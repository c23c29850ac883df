// The two dictionaries of the stand-in grouper (format in doc/grouper-dictionaries.md): the input
// dictionary holds the diagnosis and procedure level tables, the output dictionary the ordered
// DRG rules and the default DRG.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "grouper/code_table.h"

namespace korval {

// A dictionary that cannot be read or is malformed. The message names the file and, for a bad
// line, its number: "FILE:LINE: what is wrong".
class DictionaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An inclusive range of whole numbers.
struct ValueRange {
  std::int32_t low = 0;
  std::int32_t high = 0;
  bool Contains(std::int32_t v) const { return v >= low && v <= high; }
};

// One condition of a DRG rule.
struct RuleCondition {
  enum class Kind {
    kPrincipalDiagnosis,  // pdx
    kSecondaryDiagnosis,  // sdx
    kProcedure,           // proc
    kSex,                 // sex
    kAge,                 // age
    kWeight,              // weight
    kMaxDiagnosisLevel,   // maxdxlevel
    kMaxProcedureLevel,   // maxproclevel
    kProcedureCount,      // proccount
  };
  Kind kind;
  std::shared_ptr<const CodeTable> codes;  // pdx, sdx, proc
  std::string sexes;                       // sex: the accepted characters
  ValueRange range;                        // the numeric conditions
};

struct DrgRule {
  std::array<char, 3> drg;  // zero-padded
  int line = 0;             // line in the output dictionary, for messages
  std::vector<RuleCondition> conditions;
};

struct GrouperDictionary {
  CodeTable diagnosis_levels;
  CodeTable procedure_levels;
  std::vector<DrgRule> rules;
  // For each first byte of a principal diagnosis (256: no principal diagnosis), the rules that
  // can hold for it, in order: a rule whose pdx list cannot match that byte is left out. Each
  // list is made when a case first needs it (a grouper started for one case makes one).
  const std::vector<std::uint32_t>& RulesForPrincipalByte(std::size_t b) const;

  std::array<char, 3> default_drg{'0', '0', '0'};
  bool has_default = false;

 private:
  mutable std::vector<std::vector<std::uint32_t>> rules_by_pdx_byte_;
  mutable std::bitset<257> rules_by_pdx_byte_made_;
};

// Parse the text of an input (levels) or output (rules) dictionary into `dict`; `name` is the
// file name used in messages. Throw DictionaryError.
void ParseInputDictionary(std::string_view text, const std::string& name, GrouperDictionary& dict);
void ParseOutputDictionary(std::string_view text, const std::string& name, GrouperDictionary& dict);

// Read and parse the two dictionary files. Throws DictionaryError (also for a missing file).
GrouperDictionary LoadDictionaries(const std::string& input_dictionary,
                                   const std::string& output_dictionary);

}  // namespace korval
