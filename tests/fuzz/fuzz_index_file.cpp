// An index file as the engine and `inxtool` open it: ReadMPIndex_Open on the file; a file that
// opens is dumped as `inxtool dump` does, and every cell of every row is looked up through the
// handle and must read as the dump shows it (cut to the result limit).
// Input: the file's bytes (seeds: small index files built by inxtool).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lookup/index_table.h"
#include "lookup/read_mp_index.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korval;
  const std::string path = fuzz::WriteScratchFile("index.inx", fuzz::AsText(data, size));
  IndexHandle handle = ReadMPIndex_Open(path.c_str());
  if (!ReadMPIndex_IsOpen(handle)) return 0;

  IndexTable table;
  std::string error, note;
  if (!table.Load(path.c_str(), error, note)) {
    std::fprintf(stderr, "index file: opened by handle, not by the dump: %s\n", error.c_str());
    std::abort();
  }
  char result[kIndexResultMax + 1];
  table.ForEachRow([&](const IndexTable::RowView& row) {
    const std::string key(row.key());
    for (std::int64_t c = 0; c <= std::int64_t{row.column_count()} + 1; ++c) {
      result[0] = '\0';
      ReadMPIndex_GetIndexCol(result, handle, key.c_str(), static_cast<std::int32_t>(c));
      std::string_view want = row.Column(c).substr(0, kIndexResultMax);
      // A key with a NUL byte is cut there by the NUL-terminated call, so it may read another
      // row or none; only whole keys are compared.
      if (key.find('\0') == std::string::npos && std::string_view(result) != want &&
          want.find('\0') == std::string_view::npos) {
        std::fprintf(stderr, "index file: key '%s' column %lld reads '%s', the dump shows '%.*s'\n",
                     key.c_str(), static_cast<long long>(c), result, static_cast<int>(want.size()),
                     want.data());
        std::abort();
      }
    }
  });
  ReadMPIndex_Close(handle);
  return 0;
}
