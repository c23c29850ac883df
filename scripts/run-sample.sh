#!/usr/bin/env bash
# The main job on the bundled sample, from a fresh clone in a few minutes: installs only what the
# console programs need (Debian: cmake, g++, make, libsqlite3-dev, libexpat1-dev,
# libxxhash-dev, libxlsxwriter-dev), builds korval, tabgrouper, korvalreport and the tables in build/ (no window
# program, tests or benchmarks), groups data/samples/medstat_long.dat with cost-weight version 6.0
# and grouper 1.11 in sample-run/, writes the HTML case-mix report beside the result, and prints
# the engine's messages, the report's key figures and where the files are. `bash scripts/setup.sh`
# builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)

bash scripts/install-packages.sh cmake g++ make libsqlite3-dev libexpat1-dev libxxhash-dev \
  libxlsxwriter-dev

mkdir -p build
log=build/run-sample-build.log
echo "Building korval, tabgrouper, korvalreport and the tables in build/ (log: $log) ..."
if ! { if [ ! -f build/CMakeCache.txt ]; then cmake -S . -B build -DCMAKE_BUILD_TYPE=Release; fi &&
       cmake --build build -j "$(nproc 2>/dev/null || echo 2)" \
         --target korval tabgrouper korvalreport korval_data; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The build failed; its whole output is in $log" >&2
  exit 1
fi

# The input is copied into sample-run/; the engine writes every file of the run beside it.
out=$root/sample-run
mkdir -p "$out"
cp data/samples/medstat_long.dat "$out/cases.dat"
echo
build/bin/korval "-infile=$out/cases.dat" -informat=MS -cw=6.0 -grouper=1.11 -hide=0 -report=
result=$out/cases_drg.txt
report=$out/cases_drg_report.html

# The report's blocks up to the outlier classes: the file and its stamps, the key figures and the
# outlier classes (read whole first: awk stops early, which must not cut korvalreport's output
# short). A report without the outlier classes' block fails the run.
report_text=$(build/bin/korvalreport "$result")
echo
if ! awk 'BEGIN { RS = ""; ORS = "\n\n" }
          { print }
          /^(Outlier-Klassen|Classes d.outliers)\n/ { found = 1; exit }
          END { exit !found }' <<<"$report_text"; then
  echo "The report of $result shows no outlier classes" >&2
  exit 1
fi
echo "Result file: $result ($(wc -l <"$result") cases)"
echo "Report:      $report (open it in a browser)"
echo "Beside them: cases.txt (SPG input text), cases.gri and cases.gro (grouper input and output)"
echo "The whole report: build/bin/korvalreport $result"
echo "Done in $(($(date +%s) - started)) s."
