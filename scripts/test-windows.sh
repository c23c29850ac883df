#!/usr/bin/env bash
# Builds the Windows programs and tests with MinGW-w64 and runs them under Wine (headless, in a
# Wine prefix of its own in a temporary folder):
#  - the unit and end-to-end test binaries that run on Windows (tests/CMakeLists.txt names them;
#    data_check groups every sample in every format and compares the results byte for byte);
#  - whole runs of korval.exe (grouper started through korval.ini for MS, SPIGES, DRG, DRG2007,
#    DRG2009, and the runs without a grouper) beside the same runs of the Linux build in build/bin: every
#    file the runs write, their console messages, standard error and exit codes must match;
#  - a stop on bad input (exit 1, its one reason line on standard error), korvalreport.exe on a
#    result, korvalcheck.exe on the SpiGes sample, tabgrouper.exe over an earlier output,
#    inxtool.exe build/get/dump and medstat_gen.exe against their Linux twins;
#  - Korvalener.exe on a virtual X server (Xvfb), driven as a user by korvalener_driver.exe: the
#    long sample chosen in the file dialog, the versions clicked, "Starten" pressed; its message,
#    its result against the Linux result of the same command line, its report against
#    korvalreport.exe; pictures of the window before and after the run in build-win/screenshots/.
# Needs the Linux build in build/ (scripts/setup.sh makes it; scripts/test.sh runs this last).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$(date +%s)

bash scripts/install-packages.sh mingw-w64 wine wine64 googletest xvfb python3-openpyxl
if [ ! -x build/bin/korval ]; then bash scripts/setup.sh; fi

# GoogleTest for MinGW, from the sources of Debian's googletest package.
gtest=$root/build-win/gtest
if [ ! -f "$gtest/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B build-win/gtest-build -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$gtest" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build build-win/gtest-build -j 2 >/dev/null
  cmake --install build-win/gtest-build >/dev/null
fi
bash scripts/build-windows.sh --tests "$gtest"
built=$(date +%s)

# A Wine of our own on a virtual X server of our own: no desktop integration, no Mono or Gecko
# installers.
WINEPREFIX=$(mktemp -d /tmp/korval-wine-XXXXXX)
work=$(mktemp -d /tmp/korval-win-test-XXXXXX)
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
# The X server takes a free display and tells its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
wineboot -i >/dev/null 2>&1
# Windows draw their own frame and title: the virtual server has no window manager.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Keep one Wine server up for all the runs below instead of one per program.
wineserver -p >/dev/null 2>&1 || true

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

echo "== Windows test binaries under Wine"
(cd build-win && ctest --output-on-failure -j 2) || fail "ctest of the Windows build"

# Copies the programs and files of one build into a folder of its own.
bundle() {  # bundle FROM_BIN SUFFIX DEST
  mkdir -p "$3"
  local p
  for p in korval tabgrouper korvalreport korvalcheck inxtool medstat_gen; do cp "$1/$p$2" "$3/"; done
  cp "$1"/{drg.inx,dom.inx,auto.txt,korval.ini,swissin2009.dic,swissout2009.dic} "$3/"
}

# Runs one program in both bundles (relative names are taken from the program folder on both
# systems): exit code, standard output and error into files named after the run.
run_both() {  # run_both NAME PROGRAM ARGS...
  local name=$1 program=$2
  shift 2
  (cd "$work/linux" && set +e; "./$program" "$@" >"$work/$name.linux.out" 2>"$work/$name.linux.err"
   echo $? >"$work/$name.linux.rc")
  (cd "$work/windows" && set +e; wine "./$program.exe" "$@" >"$work/$name.windows.out" \
     2>"$work/$name.windows.err"
   echo $? >"$work/$name.windows.rc")
}

# The same bytes on both sides; the grouper's command line differs only in the folder separator
# that the engine adds itself ("./tabgrouper" and ".\tabgrouper").
same_output() {  # same_output NAME
  local name=$1 kind
  for kind in rc err; do
    cmp -s "$work/$name.linux.$kind" "$work/$name.windows.$kind" ||
      fail "$name: standard error or exit code differ: $(cat "$work/$name.linux.$kind") / $(cat "$work/$name.windows.$kind")"
  done
  sed 's#^calling: "\.\\#calling: "./#; s# "\.\\swiss# "./swiss#g' "$work/$name.windows.out" |
    cmp -s "$work/$name.linux.out" - || fail "$name: console messages differ"
}

same_file() {  # same_file FILE: the file as both sides wrote it
  if [ ! -f "$work/linux/$1" ] || [ ! -f "$work/windows/$1" ]; then
    fail "$1 missing on one side"
  elif ! cmp -s "$work/linux/$1" "$work/windows/$1"; then
    fail "$1 differs: $(cmp "$work/linux/$1" "$work/windows/$1" 2>&1 | head -1)"
  fi
}

bundle build/bin "" "$work/linux"
bundle build-win/bin .exe "$work/windows"

echo "== korval.exe beside korval: every sample, every file written"
# sample | format | options | files written besides the result
runs=(
  "medstat_long.dat|MS|-cw=6.0 -grouper=1.11 -hide=0|txt gri gro"
  "medstat_short.dat|MS|-cw=3.1 -grouper=1.7 -language=F -hide=0|txt gri gro"
  "cases.spi|DRG|-cw=6.0 -grouper=1.11 -hide=0|gri gro"
  "drg2007.txt|DRG2007|-auto -hide=0|gri gro"
  "drg2009.txt|DRG2009|-cw=6.0 -grouper=1.11 -outformat=MEDSTATDRG -hide=0|gri gro"
  "medstatfac.txt|MEDSTATFAC|-cw=4.1 -grouper=1.8 -hide=0|"
  "spiges_long.xml|SPIGES|-cw=6.0 -grouper=1.11 -hide=0|txt gri gro"
)
for row in "${runs[@]}"; do
  IFS='|' read -r sample format options extra <<<"$row"
  base=w_${sample%.*}_$format
  ext=${sample##*.}
  [ "$ext" = txt ] && ext=inp  # the SPG input text of an MS run is base.txt
  for side in linux windows; do cp "data/samples/$sample" "$work/$side/$base.$ext"; done
  # shellcheck disable=SC2086
  run_both "$base" korval "-infile=$base.$ext" "-informat=$format" $options
  same_output "$base"
  [ "$(cat "$work/$base.windows.rc")" = 0 ] || fail "$base: exit code $(cat "$work/$base.windows.rc")"
  same_file "${base}_drg.txt"
  for e in $extra; do same_file "$base.$e"; done
done

echo "== a stop on bad input"
run_both stop_format korval -infile=w_medstat_long_MS.dat -informat=ms -grouper=1.11
same_output stop_format
run_both stop_missing korval -infile=missing.dat -informat=MS -grouper=1.11 -hide=0
if [ "$(cat "$work/stop_missing.windows.rc")" != 1 ] ||
   [ "$(wc -l <"$work/stop_missing.windows.err")" != 1 ] ||
   ! grep -q '^korval: cannot open the input file "missing.dat" .*relative names are taken from the program folder [A-Z]:\\.*\\$' \
     "$work/stop_missing.windows.err"; then
  fail "missing input: exit $(cat "$work/stop_missing.windows.rc"), standard error: $(cat "$work/stop_missing.windows.err")"
fi
cmp -s "$work/stop_missing.linux.out" "$work/stop_missing.windows.out" ||
  fail "missing input: console messages differ"

# Windows alone: names that differ only in letter case are one file, and NUL is a device.
(cd "$work/windows" && cp w_medstat_long_MS.dat case_copy.dat && set +e &&
 { wine ./korval.exe -infile=case_copy.dat -informat=MS -cw=6.0 -grouper=1.11 \
     -outfile=CASE_COPY.DAT 2>"$work/case.err"; echo $? >"$work/case.rc"; })
[ "$(cat "$work/case.rc")" = 1 ] && grep -q "are the same file" "$work/case.err" &&
  cmp -s "$work/windows/case_copy.dat" data/samples/medstat_long.dat ||
  fail "-outfile=CASE_COPY.DAT for case_copy.dat: exit $(cat "$work/case.rc"), $(cat "$work/case.err")"
(cd "$work/windows" && set +e &&
 { wine ./korval.exe -infile=case_copy.dat -informat=MS -cw=6.0 -grouper=1.11 -outfile=NUL \
     2>"$work/nul.err"; echo $? >"$work/nul.rc"; })
[ "$(cat "$work/nul.rc")" = 0 ] && ! ls "$work/windows" | grep -qi '^nul' ||
  fail "-outfile=NUL: exit $(cat "$work/nul.rc"), $(cat "$work/nul.err")"

echo "== korvalreport.exe on a result"
result=w_medstat_long_MS_drg.txt
# The report names the time it was made and the result file's date: both sides get the same ones.
export SOURCE_DATE_EPOCH=1300000000
touch -d @1299990000 "$work/linux/$result" "$work/windows/$result"
run_both report_text korvalreport "$result"
same_output report_text
run_both report_json korvalreport --json --language=F "$result"
same_output report_json
run_both report_files korvalreport "--csv=report.csv" "--html=report.html" "$result"
same_output report_files
same_file report.csv
# The workbook: its cells as a spreadsheet reads them (each figure to 14 digits: the Windows build
# writes a double's last digits by another routine than Debian's library) are the same.
same_workbook() {  # same_workbook NAME FILE: the workbook FILE as both sides wrote it
  /usr/bin/python3 "$root/tests/report/workbook_check.py" same \
    "$work/linux/$2" "$work/windows/$2" >"$work/$1.cells" 2>&1 ||
    fail "$2: the cells differ: $(head -3 "$work/$1.cells")"
}
run_both report_workbook korvalreport "--xlsx=report.xlsx" "--base-rate=9650.50" "$result"
same_output report_workbook
same_workbook report_workbook report.xlsx
for side in linux windows; do cp "$work/$side/$result" "$work/$side/old_$result"; done
run_both compare_workbook korvalreport --compare "--xlsx=compare.xlsx" "old_$result" "$result"
same_output compare_workbook
same_workbook compare_workbook compare.xlsx
same_file report.html
run_both report_bad korvalreport w_medstat_long_MS.dat
same_output report_bad
# Two runs of different samples: cases in both files, in one only, and every kind of change.
other=w_medstat_short_MS_drg.txt
touch -d @1299990000 "$work/linux/$other" "$work/windows/$other"
run_both report_compare korvalreport --compare --json "$other" "$result"
same_output report_compare
run_both report_compare_files korvalreport --compare --excel "--csv=compare.csv" \
  "--html=compare.html" "$other" "$result"
same_output report_compare_files
same_file compare.csv
same_file compare.html
unset SOURCE_DATE_EPOCH

echo "== korvalcheck.exe on the SpiGes sample"
# Our own rules on the sample, and on the sample changed so that each rule fires; a rule that
# cannot run, one stopped by its time bound, and a malformed rule file.
for side in linux windows; do
  cp tests/data/spiges/sample.xml "$work/$side/sample.xml"
  sed -e 's/diagnose_zusatz="L0311"/diagnose_zusatz="L0312"/' \
      -e 's/behandlung_id="3" behandlung_chop="8872"/behandlung_id="2" behandlung_chop="8872"/' \
      -e 's/austrittsdatum="2024051510"/austrittsdatum="2024062010"/' \
      tests/data/spiges/sample.xml >"$work/$side/changed.xml"
  { cat tests/data/check/kv_rules.csv
    printf 'KV_RULE9901;9901;;ADMINISTRATIVES;adm;error;;EXISTS (SELECT 1 FROM [CO_UNITS_STAGING u]);;;;;;;;;;\r\n'
    printf 'KV_RULE9902;9902;;ADMINISTRATIVES;adm;error;;(SELECT COUNT(*) FROM [DIAGNOSE a] JOIN [DIAGNOSE b] ON 1=1 JOIN [DIAGNOSE c] ON 1=1 JOIN [DIAGNOSE d] ON 1=1 JOIN [DIAGNOSE e] ON 1=1 JOIN [DIAGNOSE f] ON 1=1 JOIN [DIAGNOSE g] ON 1=1 JOIN [DIAGNOSE h] ON 1=1 JOIN [DIAGNOSE i] ON 1=1) > 0;;;;;;;;;;\r\n'
  } >"$work/$side/rules.csv"
  sed 's/;warning;/;Warnung;/' tests/data/check/kv_rules.csv >"$work/$side/bad_rules.csv"
done
run_both check_sample korvalcheck --rules=rules.csv --rule-seconds=3 sample.xml
same_output check_sample
same_file sample_check_findings.csv
run_both check_changed korvalcheck --rules=rules.csv --rule-seconds=3 --language=F \
  --html=check.html changed.xml
same_output check_changed
same_file changed_check_findings.csv
same_file check.html
grep -q "KV_RULE9003" "$work/windows/changed_check_findings.csv" &&
  grep -q "ran longer than the bound of 3 s" "$work/windows/changed_check_findings.csv" ||
  fail "korvalcheck.exe: the findings of the changed sample"
run_both check_bad korvalcheck --rules=bad_rules.csv sample.xml
same_output check_bad
[ "$(cat "$work/check_bad.windows.rc")" = 1 ] || fail "korvalcheck.exe: a malformed rule file"

echo "== tabgrouper.exe, inxtool.exe and medstat_gen.exe"
# Twice into the same output: the second run replaces the first one's file (the C runtime's
# rename refuses a name that is taken).
for pass in 1 2; do
  run_both "grouper_$pass" tabgrouper -i w_medstat_long_MS.gri -u again.gro -it swissin2009.dic \
    -ut swissout2009.dic -e -g 03111
  same_output "grouper_$pass"
done
same_file again.gro
run_both inx_get inxtool get drg.inx "6.0#123" 4 F
same_output inx_get
run_both inx_dump inxtool dump dom.inx
same_output inx_dump
for side in linux windows; do cp data/tables/drg/*.tsv "$work/$side/"; done
tsv=()
for f in data/tables/drg/*.tsv; do tsv+=("$(basename "$f")"); done
# As the build makes drg.inx: the demonstration catalogue, named so in the file's meta rows.
run_both inx_build inxtool build --catalogue=demonstration rebuilt.inx "${tsv[@]}"
same_output inx_build
same_file rebuilt.inx
cmp -s "$work/windows/rebuilt.inx" build/bin/drg.inx || fail "inxtool.exe build differs from drg.inx"
run_both gen medstat_gen 500 2011 long gen.dat
same_output gen
same_file gen.dat
run_both gen_spiges medstat_gen --spiges 500 2011 long gen.xml
same_output gen_spiges
same_file gen.xml
# The same cases read from SpiGes on both sides, in pieces on several threads.
run_both gen_spiges_run korval -infile=gen.xml -informat=SPIGES -cw=6.0 -grouper=1.11 -threads=3
same_output gen_spiges_run
for f in gen.txt gen_drg.txt; do same_file "$f"; done

echo "== Korvalener.exe, driven as a user: the long sample"
# Wine shows the Linux root as drive Z:.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
shots=$root/build-win/screenshots
mkdir -p "$shots" "$work/window" "$work/linux-window"
cp build-win/bin/Korvalener.exe "$work/windows/"
cp data/samples/medstat_long.dat "$work/window/long.dat"
cp data/samples/medstat_long.dat "$work/linux-window/long.dat"
(cd "$work/windows" && exec wine ./Korvalener.exe >"$work/korvalener.out" 2>&1) &
korvalener_pid=$!
if ! wine build-win/tests/frontend/korvalener_driver.exe "$(winpath "$work/window/long.dat")" 1 3 0 \
     "$(winpath "$shots/korvalener-before.png")" "$(winpath "$shots/korvalener-after.png")" \
     "$(winpath "$work/driver.txt")" 2>"$work/driver.err"; then
  fail "driving Korvalener.exe: $(cat "$work/driver.err")"
  kill "$korvalener_pid" 2>/dev/null || true
fi
wait "$korvalener_pid" || fail "Korvalener.exe ended with exit code $?"
cat >"$work/driver.expected" <<EOF
open_label=$(winpath "$work/window/long.dat")
save_label=$(winpath "$work/window/long_drg.txt")
command_line=korval "-infile=$(winpath "$work/window/long.dat")" -informat=MS "-cw=6.0" "-grouper=1.11"
busy_seen=1
responsive=1
StartBtn=1
BtnViewDest=1
BtnViewReport=1
BtnViewWorkbook=1
BtnViewFindings=1
title=Warnung
message=Gruppierung beendet!
message=
message=Fälle: 63
message=Case-Mix-Index: 4.690
message=Inlier: 55
message=Kurzlieger (unter der unteren Grenzverweildauer): 2
message=Langlieger (über der oberen Grenzverweildauer): 6
message=
message=Befunde zu 3 Fällen (0 Fehler, 3 Warnungen):
message=$(winpath "$work/window/long_drg_findings.csv")
EOF
diff "$work/driver.expected" "$work/driver.txt" >"$work/driver.diff" 2>&1 ||
  fail "Korvalener.exe showed another outcome: $(cat "$work/driver.diff")"
# Three of the sample's cases carry an age that their dates do not give: the window names the
# findings file. The window's result is the Linux result of the same command line.
(cd "$work/linux" && ./korval "-infile=$work/linux-window/long.dat" -informat=MS "-cw=6.0" \
   "-grouper=1.11" >/dev/null 2>&1) || fail "korval on the long sample"
cmp -s "$work/window/long_drg.txt" "$work/linux-window/long_drg.txt" ||
  fail "the window's result differs from the Linux result of the same command line"
# The report the window wrote for its button is korvalreport's HTML report of the same result.
(cd "$work/windows" && wine ./korvalreport.exe "--html=$(winpath "$work/window/ref.html")" \
   "$(winpath "$work/window/long_drg.txt")" >/dev/null 2>&1) || fail "korvalreport.exe --html"
cmp -s "$work/window/long_drg_report.html" "$work/window/ref.html" ||
  fail "the window's report differs from that of korvalreport.exe --html"
# So is its workbook korvalreport.exe's workbook of the same result.
(cd "$work/windows" && wine ./korvalreport.exe "--xlsx=$(winpath "$work/window/ref.xlsx")" \
   "$(winpath "$work/window/long_drg.txt")" >/dev/null 2>&1) || fail "korvalreport.exe --xlsx"
/usr/bin/python3 "$root/tests/report/workbook_check.py" same "$work/window/long_drg_report.xlsx" \
  "$work/window/ref.xlsx" >"$work/window.cells" 2>&1 ||
  fail "the window's workbook differs from that of korvalreport.exe --xlsx: $(head -3 "$work/window.cells")"
echo "pictures of the window: $shots/korvalener-before.png, $shots/korvalener-after.png"

end=$(date +%s)
echo "Windows build $((built - start)) s, tests under Wine $((end - built)) s"
if [ "$failures" -gt 0 ]; then
  echo "Windows checks: $failures failed"
  exit 1
fi
echo "Windows checks: all passed"
