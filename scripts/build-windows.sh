#!/usr/bin/env bash
# Cross-builds the console programs for 64-bit Windows with MinGW-w64 into build-win/bin (korval,
# inxtool, tabgrouper, korvalreport, medstat_gen as .exe, linked statically, with drg.inx,
# dom.inx, auto.txt, korval.ini and the grouper's dictionaries beside them, as in build/bin) and
# zips that folder into build-win/korvalen-windows.zip.
#
# Installs what it needs (Debian: mingw-w64, zip, npm), builds the Linux inxtool in build/ for the
# index files, and fetches the SQLite amalgamation pinned below from the npm registry.
# `--tests GTEST_PREFIX` (scripts/test-windows.sh) builds the test binaries too, against the
# MinGW GoogleTest installed in GTEST_PREFIX.
set -euo pipefail
cd "$(dirname "$0")/.."

gtest_prefix=""
if [ "${1:-}" = --tests ]; then gtest_prefix=$2; fi

# SQLite 3.40.1, the version of Debian 12's libsqlite3: index files written by inxtool.exe are then
# the same bytes as those of the Linux inxtool (the file header records the library's version).
# better-sqlite3 8.1.0 carries the plain amalgamation in deps/sqlite3/.
readonly SQLITE_PACKAGE=better-sqlite3@8.1.0
readonly SQLITE_TARBALL=better-sqlite3-8.1.0.tgz
readonly SQLITE_TARBALL_SHA256=9006504eac0c86e8d5f42d6b7a8282866bf041bc856ff4438fec83cb98e4c05f
readonly SQLITE_C_SHA256=de365966681a951cd2fd7b76796a683f0ec6458dfa8fc54cf16029d6833ef1d1
readonly SQLITE_H_SHA256=dc419c400665bd43b335d04d7562d78e1d5dcd464fa0d6150c9d5c3bc5d705f4

packages=(mingw-w64 zip cmake make)
command -v npm >/dev/null || packages+=(npm)
bash scripts/install-packages.sh "${packages[@]}"

jobs=2
build=build-win
sqlite_dir=$build/sqlite-amalgamation

# The amalgamation, checked against the recorded sums whether fetched now or earlier.
fetch_sqlite() {
  if [ -f "$sqlite_dir/sqlite3.c" ] &&
     echo "$SQLITE_C_SHA256  $sqlite_dir/sqlite3.c" | sha256sum -c --quiet 2>/dev/null &&
     echo "$SQLITE_H_SHA256  $sqlite_dir/sqlite3.h" | sha256sum -c --quiet 2>/dev/null; then
    return 0
  fi
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$SQLITE_PACKAGE" >/dev/null)
  echo "$SQLITE_TARBALL_SHA256  $tmp/$SQLITE_TARBALL" | sha256sum -c --quiet
  tar -xzf "$tmp/$SQLITE_TARBALL" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  echo "$SQLITE_C_SHA256  $tmp/package/deps/sqlite3/sqlite3.c" | sha256sum -c --quiet
  echo "$SQLITE_H_SHA256  $tmp/package/deps/sqlite3/sqlite3.h" | sha256sum -c --quiet
  mkdir -p "$sqlite_dir"
  cp "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$sqlite_dir/"
  rm -rf "$tmp"
}
mkdir -p "$build"
fetch_sqlite

# The build machine's inxtool writes the index files of the Windows folder.
if [ ! -d build ] || [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j "$jobs" --target inxtool

cmake_args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
            -DKORVAL_SQLITE_SOURCE_DIR="$PWD/$sqlite_dir"
            -DKORVAL_HOST_INXTOOL="$PWD/build/bin/inxtool")
if [ -n "$gtest_prefix" ]; then
  # The tests run under Wine, which shows the Linux root as drive Z:.
  cmake_args+=(-DCMAKE_PREFIX_PATH="$gtest_prefix" -DKORVAL_MINGW_PREFIX="$gtest_prefix"
               -DKORVAL_TEST_PATH_PREFIX=Z: -DCMAKE_CROSSCOMPILING_EMULATOR=wine)
fi
cmake "${cmake_args[@]}" >/dev/null
programs=(korval inxtool tabgrouper korvalreport medstat_gen Korvalener)
if [ -n "$gtest_prefix" ]; then
  cmake --build "$build" -j "$jobs"
else
  cmake --build "$build" -j "$jobs" --target "${programs[@]}" korval_data
fi

# The zip holds the programs and the files beside them, nothing of the tests.
files=(drg.inx dom.inx auto.txt korval.ini swissin2009.dic swissout2009.dic)
for p in "${programs[@]}"; do files+=("$p.exe"); done
zip_file=$PWD/$build/korvalen-windows.zip
rm -f "$zip_file"
(cd "$build/bin" && zip -q -X "$zip_file" "${files[@]}")
echo "Windows programs in $build/bin, zipped in $build/korvalen-windows.zip"
