// medstat_gen: writes a synthetic MEDSTAT case file ("MB", "MD", "MN", "MF" records and a few
// records of other types) for benchmarks and load tests. The same arguments and tables always
// give the same bytes.
//
//   medstat_gen [--spiges] COUNT SEED long|short OUTFILE [TABLES_DIR]
//
// With --spiges the same cases (those of the layout named) are written as a SpiGes XML data file
// of one enterprise, one site per hospital, each site's cases in the order of the MEDSTAT file.
//
// Cases have 1 to 20 diagnoses and 0 to 30 procedures, a few up to 99 (the codes beyond the "MB"
// record's room travel in an "MD" record), stays from hours to months, leave hours, both sexes,
// newborns with their birth weight ("MN"), deaths and transfers. Codes come from the dom.inx
// sources in TABLES_DIR/dom/*.tsv (default: the source tree's data/tables) and from a built-in
// pool of common codes.
#pragma once

#include <cstdint>
#include <string>

namespace korval {

struct MedstatGenOptions {
  std::int64_t count = 0;
  std::uint64_t seed = 0;
  bool long_layout = false;  // "MB" records with 30 diagnoses and 30 procedures (else 10 and 10)
  bool spiges = false;       // the same cases as a SpiGes XML data file
  std::string output;
  std::string tables;  // a dom.inx, or a folder with dom/*.tsv
};

// Writes the file; false with `error` naming the file when it cannot be written.
bool GenerateMedstat(const MedstatGenOptions& options, std::string& error);

// The program: parses the arguments, writes the file. Exit codes: 0 done, 1 the file could not be
// written, 2 bad arguments (usage on the standard error).
int MedstatGenMain(int argc, char** argv);

}  // namespace korval
