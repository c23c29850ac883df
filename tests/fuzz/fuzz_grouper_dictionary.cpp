// The stand-in grouper's dictionaries as `tabgrouper` loads them; a pair that loads groups the
// records of a sample grouper input file.
// Input: one byte whose bit 0 picks the dictionary that the rest of the input is (0: the input
// dictionary, 1: the output dictionary); the other one is the bundled file beside the program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "grouper/grouper_dictionary.h"
#include "grouper/grouping.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The grouper input records of the long sample (tests/data/input/long.gri), read once.
const std::string& SampleRecords() {
  static const std::string records = [] {
    std::ifstream in(KORVAL_FUZZ_GROUPER_INPUT, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < korval::kTabInputRecordSize) {
      std::fprintf(stderr, "fuzz: no grouper input records in %s\n", KORVAL_FUZZ_GROUPER_INPUT);
      std::abort();
    }
    return bytes;
  }();
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  if (size == 0) return 0;
  const std::string fuzzed = fuzz::WriteScratchFile("fuzzed.dic", fuzz::AsText(data + 1, size - 1));
  const bool output = (data[0] & 1) != 0;
  const std::string input_dictionary = output ? fuzz::TablesDir() + "swissin2009.dic" : fuzzed;
  const std::string output_dictionary = output ? fuzzed : fuzz::TablesDir() + "swissout2009.dic";

  GrouperDictionary dict;
  try {
    dict = LoadDictionaries(input_dictionary, output_dictionary);
  } catch (const DictionaryError&) {
    return 0;  // the designed answer to a bad dictionary
  }
  const std::string& records = SampleRecords();
  auto work = std::make_unique<GroupedCase>();
  char out[kTabOutputRecordSize];
  for (std::size_t at = 0; at + kTabInputRecordSize <= records.size(); at += kTabInputRecordSize)
    GroupRecord(dict, records.data() + at, out, *work);
  return 0;
}
