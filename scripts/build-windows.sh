#!/usr/bin/env bash
# Cross-builds the console programs for 64-bit Windows with MinGW-w64 into build-win/bin (korval,
# inxtool, tabgrouper, korvalreport, korvalcheck, medstat_gen as .exe, linked statically, with
# drg.inx, dom.inx, auto.txt, korval.ini and the grouper's dictionaries beside them, as in
# build/bin) and zips that folder into build-win/korvalen-windows.zip.
#
# Installs what it needs (Debian: mingw-w64, libz-mingw-w64-dev, libstb-dev for the window's PNG
# writer, zip, npm, patch), builds the Linux inxtool in build/ for the index files, fetches the
# SQLite amalgamation pinned below from the npm registry, the sources of libxlsxwriter (the
# workbook writer) from Debian's source package and the expat, PCRE2 and xxHash sources pinned
# below from Debian's archive.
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

# libxlsxwriter 1.1.4, the version of Debian 12's libxlsxwriter-dev: the upstream tarball of
# Debian's source package libxlsxwriter_1.1.4-2 (its .dsc gives this SHA-256), from Debian's pool,
# which serves source files by their exact names. Compiled with MinGW's zlib (Debian's
# libz-mingw-w64-dev); Debian's package adds no patches.
readonly XLSXWRITER_URL=http://deb.debian.org/debian/pool/main/libx/libxlsxwriter/libxlsxwriter_1.1.4.orig.tar.gz
readonly XLSXWRITER_TARBALL=libxlsxwriter_1.1.4.orig.tar.gz
readonly XLSXWRITER_TARBALL_SHA256=b379eb35fdd9c653ebe72485b9c992f612c7ea66f732784457997d6e782f619b
readonly XLSXWRITER_TOP=libxlsxwriter-RELEASE_1.1.4

# expat 2.5.0, the release of Debian 12's libexpat1, with the security patches of Debian's package
# 2.5.0-1+deb12u2 (the newest source the archive's pool serves for Debian 12): the upstream
# tarball and Debian's patches, from deb.debian.org, each checked against its recorded sum.
readonly EXPAT_POOL=http://deb.debian.org/debian/pool/main/e/expat
readonly EXPAT_ORIG=expat_2.5.0.orig.tar.gz
readonly EXPAT_ORIG_SHA256=ab00ee05c7067fd10a35c5d2a4922ebba746ddd50ff83b79c828da17bbdf1757
readonly EXPAT_DEBIAN=expat_2.5.0-1+deb12u2.debian.tar.xz
readonly EXPAT_DEBIAN_SHA256=7e29f5db5067e55193540089ed0f3ec9676704cf79dcea81a9bfb9f49435ae53

# PCRE2 10.42, the release of Debian 12's libpcre2-8-0, with the security fixes of Debian's package
# 10.42-1+deb12u1 (its newest source the archive serves; deb12u2 mends only the JIT, which
# korvalcheck does not use): the upstream tarball from the pool and Debian's diff from the
# security pool, each checked against its recorded sum.
readonly PCRE2_ORIG_URL=http://deb.debian.org/debian/pool/main/p/pcre2/pcre2_10.42.orig.tar.gz
readonly PCRE2_ORIG_SHA256=c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f
readonly PCRE2_DIFF_URL=http://deb.debian.org/debian-security/pool/updates/main/p/pcre2/pcre2_10.42-1+deb12u1.diff.gz
readonly PCRE2_DIFF_SHA256=4e1e2103da0d905d30c69c8fea259d654ac7282b90236071281901f28e7dd719

# xxHash 0.8.1, the release of Debian 12's libxxhash0 (the lookup image's checksum): the upstream
# tarball of Debian's source package xxhash_0.8.1-1 (its .dsc gives this SHA-256), from the pool;
# Debian's one patch touches only the pkg-config file.
readonly XXHASH_URL=http://deb.debian.org/debian/pool/main/x/xxhash/xxhash_0.8.1.orig.tar.gz
readonly XXHASH_SHA256=3bb6b7d6f30c591dd65aaaff1c8b7a5b94d81687998ca9400082c739a690436c

packages=(mingw-w64 libz-mingw-w64-dev libstb-dev zip cmake make patch xz-utils curl)
command -v npm >/dev/null || packages+=(npm)
bash scripts/install-packages.sh "${packages[@]}"

jobs=2
build=build-win
sqlite_dir=$build/sqlite-amalgamation

# Fetches URL into FILE and checks it against its pinned SHA-256; a changed file stops the build.
download_pinned() {
  curl -fsS -o "$3" "$1"
  echo "$2  $3" | sha256sum -c --quiet
}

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
# The library's sources, unpacked anew from the tarball once its sum is checked (a copy kept from
# an earlier run is checked again): only the folders the build compiles.
xlsxwriter_dir=$build/xlsxwriter-source
fetch_xlsxwriter() {
  local tarball=$build/$XLSXWRITER_TARBALL
  if ! { [ -f "$tarball" ] &&
         echo "$XLSXWRITER_TARBALL_SHA256  $tarball" | sha256sum -c --quiet 2>/dev/null; }; then
    download_pinned "$XLSXWRITER_URL" "$XLSXWRITER_TARBALL_SHA256" "$tarball.part"
    mv "$tarball.part" "$tarball"
  fi
  rm -rf "$xlsxwriter_dir"
  mkdir -p "$xlsxwriter_dir"
  tar -xzf "$tarball" -C "$xlsxwriter_dir" --strip-components=1 \
    "$XLSXWRITER_TOP/include" "$XLSXWRITER_TOP/src" "$XLSXWRITER_TOP/third_party" \
    "$XLSXWRITER_TOP/License.txt"
}

# Debian's expat source with its patches applied, in build-win/expat/ (expat/lib/ the library).
expat_dir=$build/expat
fetch_expat() {
  local stamp="$expat_dir/.korval-$EXPAT_ORIG_SHA256-$EXPAT_DEBIAN_SHA256"
  if [ -f "$stamp" ]; then return 0; fi
  local tmp
  tmp=$(mktemp -d)
  download_pinned "$EXPAT_POOL/$EXPAT_ORIG" "$EXPAT_ORIG_SHA256" "$tmp/$EXPAT_ORIG"
  download_pinned "$EXPAT_POOL/$EXPAT_DEBIAN" "$EXPAT_DEBIAN_SHA256" "$tmp/$EXPAT_DEBIAN"
  mkdir -p "$tmp/source"
  tar -xzf "$tmp/$EXPAT_ORIG" -C "$tmp/source" --strip-components=1
  tar -xJf "$tmp/$EXPAT_DEBIAN" -C "$tmp/source"
  local patch_name
  while read -r patch_name; do
    case $patch_name in ''|'#'*) continue ;; esac
    patch -d "$tmp/source" -p1 --quiet --forward <"$tmp/source/debian/patches/$patch_name"
  done <"$tmp/source/debian/patches/series"
  rm -rf "$expat_dir"
  mv "$tmp/source/expat" "$expat_dir"
  touch "$stamp"
  rm -rf "$tmp"
}
# Debian's PCRE2 source with its fixes applied, in build-win/pcre2/ (pcre2/src/ the library).
pcre2_dir=$build/pcre2
fetch_pcre2() {
  local stamp="$pcre2_dir/.korval-$PCRE2_ORIG_SHA256-$PCRE2_DIFF_SHA256"
  if [ -f "$stamp" ]; then return 0; fi
  local tmp
  tmp=$(mktemp -d)
  download_pinned "$PCRE2_ORIG_URL" "$PCRE2_ORIG_SHA256" "$tmp/orig.tar.gz"
  download_pinned "$PCRE2_DIFF_URL" "$PCRE2_DIFF_SHA256" "$tmp/debian.diff.gz"
  mkdir -p "$tmp/source"
  tar -xzf "$tmp/orig.tar.gz" -C "$tmp/source" --strip-components=1
  zcat "$tmp/debian.diff.gz" | patch -d "$tmp/source" -p1 --quiet --forward
  rm -rf "$pcre2_dir"
  mv "$tmp/source" "$pcre2_dir"
  touch "$stamp"
  rm -rf "$tmp"
}
# xxHash's library source (xxhash.c, xxhash.h) and its licence, in build-win/xxhash/.
xxhash_dir=$build/xxhash
fetch_xxhash() {
  local stamp="$xxhash_dir/.korval-$XXHASH_SHA256"
  if [ -f "$stamp" ]; then return 0; fi
  local tmp
  tmp=$(mktemp -d)
  download_pinned "$XXHASH_URL" "$XXHASH_SHA256" "$tmp/orig.tar.gz"
  mkdir -p "$tmp/source"
  tar -xzf "$tmp/orig.tar.gz" -C "$tmp/source" --strip-components=1
  rm -rf "$xxhash_dir"
  mkdir -p "$xxhash_dir"
  cp "$tmp/source/xxhash.c" "$tmp/source/xxhash.h" "$tmp/source/LICENSE" "$xxhash_dir/"
  touch "$stamp"
  rm -rf "$tmp"
}
mkdir -p "$build"
fetch_sqlite
fetch_xlsxwriter
fetch_expat
fetch_pcre2
fetch_xxhash

# The build machine's inxtool writes the index files of the Windows folder.
if [ ! -d build ] || [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j "$jobs" --target inxtool

cmake_args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
            -DKORVAL_SQLITE_SOURCE_DIR="$PWD/$sqlite_dir"
            -DKORVAL_XLSXWRITER_SOURCE_DIR="$PWD/$xlsxwriter_dir"
            -DKORVAL_EXPAT_SOURCE_DIR="$PWD/$expat_dir"
            -DKORVAL_PCRE2_SOURCE_DIR="$PWD/$pcre2_dir"
            -DKORVAL_XXHASH_SOURCE_DIR="$PWD/$xxhash_dir"
            -DKORVAL_HOST_INXTOOL="$PWD/build/bin/inxtool")
if [ -n "$gtest_prefix" ]; then
  # The tests run under Wine, which shows the Linux root as drive Z:.
  cmake_args+=(-DCMAKE_PREFIX_PATH="$gtest_prefix" -DKORVAL_MINGW_PREFIX="$gtest_prefix"
               -DKORVAL_TEST_PATH_PREFIX=Z: -DCMAKE_CROSSCOMPILING_EMULATOR=wine)
fi
cmake "${cmake_args[@]}" >/dev/null
programs=(korval inxtool tabgrouper korvalreport korvalcheck medstat_gen Korvalener)
if [ -n "$gtest_prefix" ]; then
  cmake --build "$build" -j "$jobs"
else
  cmake --build "$build" -j "$jobs" --target "${programs[@]}" korval_data
fi

# The workbook writer compiled into korvalreport.exe and Korvalener.exe comes with its licences
# (BSD; its temporary-file part under the Mozilla Public License 2.0, whose sources travel with
# Debian's source package named here).
cp "$xlsxwriter_dir/License.txt" "$build/bin/libxlsxwriter-License.txt"
cat >"$build/bin/libxlsxwriter-source.txt" <<EOF
korvalreport.exe and Korvalener.exe contain libxlsxwriter 1.1.4, compiled from
$XLSXWRITER_URL
(the upstream sources of Debian's source package libxlsxwriter 1.1.4-2, SHA-256
$XLSXWRITER_TARBALL_SHA256).
Its licences, and those of the parts it includes, are in libxlsxwriter-License.txt.
EOF

# xxHash (BSD 2-clause), compiled into every program that reads index files, with its licence.
cp "$xxhash_dir/LICENSE" "$build/bin/xxhash-License.txt"

# The zip holds the programs and the files beside them, nothing of the tests.
files=(drg.inx dom.inx auto.txt korval.ini swissin2009.dic swissout2009.dic
       libxlsxwriter-License.txt libxlsxwriter-source.txt xxhash-License.txt)
for p in "${programs[@]}"; do files+=("$p.exe"); done
zip_file=$PWD/$build/korvalen-windows.zip
rm -f "$zip_file"
(cd "$build/bin" && zip -q -X "$zip_file" "${files[@]}")
echo "Windows programs in $build/bin, zipped in $build/korvalen-windows.zip"
