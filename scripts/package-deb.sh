#!/usr/bin/env bash
# Makes the Debian package of Korvalen with CPack from the Release build in build/
# (build/korvalen_VERSION-REVISION_ARCH.deb), checks it with lintian (any error or warning fails)
# and tests it: the dependencies that dpkg-shlibdeps found, the conffiles in /etc/korvalen/ and
# the links to them in the program folder, a manual page for every program; then it unpacks the
# package (dpkg -x) into a temporary root, groups the long MEDSTAT sample through the link
# usr/bin/korval (the engine finds its tables in usr/lib/korvalen/ through /proc/self/exe) to the
# expected result, reports on that result through usr/bin/korvalreport (its workbook read back
# with openpyxl), and shows every manual page with man; each page names every option of its
# program's help text.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh dpkg dpkg-dev file man-db lintian python3-openpyxl
if [ ! -f build/CMakeCache.txt ]; then bash scripts/setup.sh; fi
# The package wants the programs linked against Debian's shared libraries (an older build/ may
# have linked them whole).
cmake -S . -B build -DKORVAL_STATIC_PROGRAMS=OFF >/dev/null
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

# lintian: no error and no warning (overrides, if ever needed, are installed from
# cmake/debian/ with their reasons). It warns that it runs as root; that is not about the package.
echo "lintian $deb:"
if ! lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2); then
  fail "lintian reports errors or warnings"
fi

programs=(korval inxtool tabgrouper korvalreport korvalcheck medstat_gen)
if [ -x build/bin/Korvalener ]; then programs+=(Korvalener); fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
needed=(libc6 libstdc++6 libsqlite3-0 libexpat1 libxxhash0 libxlsxwriter4 libpcre2-8-0 xdg-utils)
if [ -x build/bin/Korvalener ]; then needed+=(libqt6widgets6); fi
for d in "${needed[@]}"; do
  [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends ($depends) lacks $d"
done
version=$(dpkg-deb -f "$deb" Version)

tmp=$(mktemp -d /tmp/korval-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -e "$deb" "$tmp/control"
printf '/etc/korvalen/auto.txt\n/etc/korvalen/korval.ini\n' | cmp -s - "$tmp/control/conffiles" ||
  fail "conffiles: $(tr '\n' ' ' <"$tmp/control/conffiles")"
dpkg -x "$deb" "$tmp/root"
usr=$tmp/root/usr
for p in "${programs[@]}"; do
  if [ ! -L "$usr/bin/$p" ] || [ "$(readlink -f "$usr/bin/$p")" != "$(readlink -f "$usr/lib/korvalen/$p")" ]; then
    fail "usr/bin/$p is no link to usr/lib/korvalen/$p"
  fi
  [ -f "$usr/share/man/man1/$p.1.gz" ] || fail "no manual page usr/share/man/man1/$p.1.gz"
done
for f in drg.inx dom.inx swissin2009.dic swissout2009.dic; do
  cmp -s "$usr/lib/korvalen/$f" "build/bin/$f" || fail "usr/lib/korvalen/$f differs from build/bin/$f"
done
for f in korval.ini auto.txt; do
  cmp -s "$tmp/root/etc/korvalen/$f" "data/config/$f" || fail "etc/korvalen/$f differs from data/config/$f"
  [ "$(readlink "$usr/lib/korvalen/$f")" = "/etc/korvalen/$f" ] ||
    fail "usr/lib/korvalen/$f is no link to /etc/korvalen/$f"
done
doc=$usr/share/doc/korvalen
[ -f "$usr/share/applications/korvalener.desktop" ] || fail "no desktop entry"
[ -f "$doc/README.md" ] || fail "no README in usr/share/doc/korvalen"
[ "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "usr/share/doc/korvalen/copyright is not in the machine-readable format"
[[ "$(zcat "$doc/changelog.Debian.gz")" == "korvalen ($version) "* ]] ||
  fail "changelog.Debian.gz does not begin with version $version (cmake/debian/changelog)"

# A run through the link, in the user's folder with relative names: the installed engine takes them
# from the current folder and finds its tables, korval.ini and tabgrouper in the program folder.
# The settings links point at /etc/korvalen/ of the installed system; here they are pointed at the
# unpacked etc/korvalen/.
for f in korval.ini auto.txt; do ln -sfn "$tmp/root/etc/korvalen/$f" "$usr/lib/korvalen/$f"; done
mkdir "$tmp/work"
cp data/samples/medstat_long.dat "$tmp/work/cases.dat"
(cd "$tmp/work" && "$usr/bin/korval" -infile=cases.dat -informat=MS -cw=6.0 -grouper=1.11 \
   -hide=0 >"$tmp/korval.out" 2>"$tmp/korval.err") || fail "korval through the link: $(cat "$tmp/korval.err")"
grep -q "^calling: \"$usr/lib/korvalen/tabgrouper\"" "$tmp/korval.out" ||
  fail "the grouper was not started from usr/lib/korvalen"
cmp -s "$tmp/work/cases_drg.txt" tests/data/data_check/medstat_long_6.0_1.11.txt ||
  fail "the result of the installed korval differs from tests/data/data_check/medstat_long_6.0_1.11.txt"
[ -z "$(find "$usr/lib/korvalen" -newer "$tmp/work/cases.dat" -type f)" ] ||
  fail "the installed korval wrote into usr/lib/korvalen"
"$usr/bin/korval" --help | grep -q "This copy is installed" || fail "korval --help names no installed copy"
# (Outputs are read whole before grep looks at them: grep -q stops at the first match, and the
# program writing into the closed pipe would fail the pipeline.)
report=$("$usr/bin/korvalreport" "$tmp/work/cases_drg.txt") && grep -q "63" <<<"$report" ||
  fail "korvalreport through the link"
# The workbook through the installed program (Debian's libxlsxwriter), read back as a
# spreadsheet reads it.
"$usr/bin/korvalreport" "--xlsx=$tmp/work/cases.xlsx" "$tmp/work/cases_drg.txt" >/dev/null &&
  /usr/bin/python3 tests/report/workbook_check.py result "$tmp/work/cases.xlsx" \
    "$tmp/work/cases_drg.txt" >"$tmp/workbook.out" 2>&1 ||
  fail "the installed korvalreport's workbook: $(head -3 "$tmp/workbook.out")"
"$usr/bin/inxtool" get "$usr/lib/korvalen/drg.inx" "6.0#123" 4 >/dev/null || fail "inxtool through the link"
# korvalcheck through the link, with relative names, on the SpiGes sample and our own rules.
cp tests/data/spiges/sample.xml "$tmp/work/sample.xml"
cp tests/data/check/kv_rules.csv "$tmp/work/rules.csv"
check=$(cd "$tmp/work" && "$usr/bin/korvalcheck" --rules=rules.csv sample.xml) &&
  grep -q "3 rules in 1 file: 3 run, 0 not run" <<<"$check" && [ -f "$tmp/work/sample_check_findings.csv" ] ||
  fail "korvalcheck through the link"

# The manual pages: shown by man from the package's manual folder, and in step with the help
# texts; every program answers --help and --version on standard output.
for p in "${programs[@]}"; do
  page=$(MANWIDTH=80 man -M "$usr/share/man" "$p" 2>/dev/null) && grep -qE "^ *$p +- " <<<"$page" ||
    fail "man $p does not show $p(1) from the package's manual folder"
  zcat "$usr/share/man/man1/$p.1.gz" >"$tmp/$p.1"
  bash scripts/check-man-page.sh "$usr/bin/$p" "$tmp/$p.1" || fail "$p(1) lacks options"
  "$usr/bin/$p" --help >/dev/null 2>"$tmp/help.err" && [ ! -s "$tmp/help.err" ] ||
    fail "$p --help does not answer on standard output with exit code 0"
  "$usr/bin/$p" --version >"$tmp/version.out" 2>&1 && grep -q '^build: ' "$tmp/version.out" ||
    fail "$p --version does not answer with exit code 0"
done

if [ "$failures" -gt 0 ]; then
  echo "Package checks: $failures failed"
  exit 1
fi
echo "Package checks: all passed"
