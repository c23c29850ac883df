// A TSV source as `inxtool build` reads it; a source that passes is written as an index file,
// opened again, and every cell looked up: what the build accepted must read back byte for byte.
// Input: the file's bytes.
#include <cstdio>
#include <cstdlib>

#include "lookup/index_source.h"
#include "lookup/index_writer.h"
#include "lookup/read_mp_index.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void Mismatch(const korval::IndexRow& row, std::size_t column, std::string_view got) {
  std::fprintf(stderr, "index round trip: key '%s' column %zu reads '%.*s', source has '%s'\n",
               row.key.c_str(), column, static_cast<int>(got.size()), got.data(),
               column <= row.columns.size() ? row.columns[column - 1].c_str() : "");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  const std::string source = fuzz::WriteScratchFile("source.tsv", fuzz::AsText(data, size));
  IndexSources read;
  if (!ReadIndexSources({source}, read)) return 0;

  const std::string inx = fuzz::ScratchDir() + "source.inx";
  std::string error;
  if (!WriteIndexFile(inx, read.rows, read.names, error)) {
    std::fprintf(stderr, "index round trip: %s\n", error.c_str());
    std::abort();
  }
  std::string why;
  IndexHandle handle = ReadMPIndex_Open(inx.c_str(), &why);
  if (!ReadMPIndex_IsOpen(handle)) {
    std::fprintf(stderr, "index round trip: %s\n", why.c_str());
    std::abort();
  }
  char result[kIndexResultMax + 1];
  for (const IndexRow& row : read.rows) {
    // One column past the last reads as absent.
    for (std::size_t c = 1; c <= row.columns.size() + 1; ++c) {
      std::size_t n = ReadMPIndex_GetIndexColN(result, handle, row.key.data(), row.key.size(),
                                               static_cast<std::int32_t>(c));
      std::string_view got(result, n);
      std::string_view want = c <= row.columns.size() ? row.columns[c - 1] : std::string_view();
      if (got != want) Mismatch(row, c, got);
    }
  }
  ReadMPIndex_Close(handle);
  return 0;
}
