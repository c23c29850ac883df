#!/usr/bin/env bash
# Makes the Debian package of Korvalen with CPack from the Release build in build/
# (build/korvalen_VERSION_ARCH.deb) and tests it: the package declares its runtime dependencies,
# unpacks (dpkg -x) into a temporary root, groups the long MEDSTAT sample through the link
# usr/bin/korval (the engine finds its tables in usr/lib/korvalen/ through /proc/self/exe) to the
# expected result, reports on that result through usr/bin/korvalreport, and `man korval` shows
# the manual page korval(1) from the package's manual folder; the page names every option of
# `korval --help`.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD

bash scripts/install-packages.sh dpkg man-db
if [ ! -f build/CMakeCache.txt ]; then bash scripts/setup.sh; fi
cmake --build build -j 2 >/dev/null
rm -f build/korvalen_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/korvalen_*.deb)
echo "Package: $deb"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

depends=$(dpkg-deb -f "$deb" Depends)
for d in libsqlite3-0 libqt6widgets6 xdg-utils; do
  [[ ", $depends," == *", $d,"* ]] || fail "Depends ($depends) lacks $d"
done

tmp=$(mktemp -d /tmp/korval-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dpkg -x "$deb" "$tmp/root"
usr=$tmp/root/usr
for p in korval Korvalener inxtool tabgrouper korvalreport medstat_gen; do
  if [ ! -L "$usr/bin/$p" ] || [ "$(readlink -f "$usr/bin/$p")" != "$(readlink -f "$usr/lib/korvalen/$p")" ]; then
    fail "usr/bin/$p is no link to usr/lib/korvalen/$p"
  fi
done
for f in drg.inx dom.inx auto.txt korval.ini swissin2009.dic swissout2009.dic; do
  cmp -s "$usr/lib/korvalen/$f" "build/bin/$f" || fail "usr/lib/korvalen/$f differs from build/bin/$f"
done
[ -f "$usr/share/applications/korvalener.desktop" ] || fail "no desktop entry"
[ -f "$usr/share/doc/korvalen/README.md" ] || fail "no README in usr/share/doc/korvalen"

# A run through the link, from another folder: tables, korval.ini and tabgrouper are found in the
# program folder.
mkdir "$tmp/work"
cp data/samples/medstat_long.dat "$tmp/work/cases.dat"
(cd "$tmp" && "$usr/bin/korval" "-infile=$tmp/work/cases.dat" -informat=MS -cw=6.0 -grouper=1.11 \
   -hide=0 >"$tmp/korval.out" 2>"$tmp/korval.err") || fail "korval through the link: $(cat "$tmp/korval.err")"
grep -q "^calling: \"$usr/lib/korvalen/tabgrouper\"" "$tmp/korval.out" ||
  grep -q '^calling: "\./tabgrouper"' "$tmp/korval.out" || fail "the grouper was not started from usr/lib/korvalen"
cmp -s "$tmp/work/cases_drg.txt" tests/data/data_check/medstat_long_6.0_1.11.txt ||
  fail "the result of the installed korval differs from tests/data/data_check/medstat_long_6.0_1.11.txt"
"$usr/bin/korvalreport" "$tmp/work/cases_drg.txt" | grep -q "63" || fail "korvalreport through the link"
"$usr/bin/inxtool" get "$usr/lib/korvalen/drg.inx" "6.0#123" 4 >/dev/null || fail "inxtool through the link"

# The manual page: shown by man, and in step with the help text.
MANWIDTH=80 man -M "$usr/share/man" korval 2>/dev/null | grep -q "korval - group Swiss hospital" ||
  fail "man korval does not show korval(1) from the package's manual folder"
bash scripts/check-man-page.sh "$usr/bin/korval" "$usr/share/man/man1/korval.1" || fail "korval(1) lacks options"

if [ "$failures" -gt 0 ]; then
  echo "Package checks: $failures failed"
  exit 1
fi
echo "Package checks: all passed"
