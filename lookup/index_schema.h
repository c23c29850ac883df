// The layout of an index file (`.inx`), shared by the writer (inxtool build) and the reader (the
// index library). The file is an SQLite 3 database; doc/index-format.md describes it for users.
#pragma once

namespace korval {

// The longest key and result of a lookup, in bytes without the terminating NUL. A longer key is
// refused when the file is built and never looked up; a longer result is cut.
inline constexpr int kIndexKeyMax = 31;
inline constexpr int kIndexResultMax = 1024;

// Identifies the file as an index file (meta row "format").
inline constexpr const char* kIndexFormatName = "Korvalen index";
// The layout version this program writes and reads (meta row "format_version"). A reader refuses
// any other version rather than guess at its layout.
inline constexpr int kIndexFormatVersion = 1;

// The meta row that names the catalogue the tables are (inxtool build --catalogue=NAME), and the
// name of the bundled demonstration catalogue, whose figures are not for billing.
inline constexpr const char* kCatalogueMeta = "catalogue";
inline constexpr const char* kDemonstrationCatalogue = "demonstration";

// Tables of the file. Texts are UTF-8; the library hands them out as code page 1252 bytes.
//   meta:  name -> value ("format", "format_version", "row_count", "catalogue" when given,
//          "source_1", "source_2", ...)
//   rows:  one row per key, in the order of the source files; `columns` holds columns
//          1..column_count joined by TAB (a value never contains a TAB).
//   cells: a view that splits `columns` into one row per column, for inspection in the shell.
// Behind the database's pages the file holds the lookup image (lookup/index_image.h) and a
// trailer that finds it; SQLite reads the database and leaves them alone.
inline constexpr const char* kIndexSchemaSql = R"sql(
CREATE TABLE meta(
  name  TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE rows(
  seq          INTEGER PRIMARY KEY,
  key          TEXT NOT NULL UNIQUE,
  column_count INTEGER NOT NULL,
  columns      TEXT NOT NULL
);
CREATE VIEW cells(key, col, value) AS
WITH RECURSIVE split(seq, key, n, col, value, rest) AS (
  SELECT seq, key, column_count, 1,
         substr(columns, 1, instr(columns || char(9), char(9)) - 1),
         substr(columns, instr(columns || char(9), char(9)) + 1)
    FROM rows WHERE column_count > 0
  UNION ALL
  SELECT seq, key, n, col + 1,
         substr(rest, 1, instr(rest || char(9), char(9)) - 1),
         substr(rest, instr(rest || char(9), char(9)) + 1)
    FROM split WHERE col < n
)
SELECT key, col, value FROM split ORDER BY seq, col;
)sql";

}  // namespace korval
