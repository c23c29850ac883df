#!/usr/bin/env bash
# korvalreport benchmark: synthetic MEDSTAT files of 100,000 and 1,000,000 cases are grouped by
# the real engine (-cw=6.0 -grouper=1.11), then korvalreport reads each result: the summary alone
# (as text, as JSON, and with the revenue at a base rate), the summary with the CSV, with CSV and
# HTML, and with the workbook. Prints one table: wall time, cases per second and peak memory of
# each run, the size of the result, of the CSV and of the workbook, and a plain copy of the result
# file (the read floor) for comparison.
#
#   bash bench/report.sh [SIZES...]        (default: 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
row() {  # label cases measure-output
  local s kb
  s=$(echo "$3" | field seconds); kb=$(echo "$3" | field maxrss_kb)
  [ "$(echo "$3" | field exit)" = 0 ] || { echo "run failed: $3" >&2; exit 1; }
  printf '%-9s | %-22s | %8.3f s | %10.0f | %7.1f MB\n' "$2" "$1" "$s" \
    "$(awk -v n="$2" -v s="$s" 'BEGIN { print (s > 0 ? n / s : 0) }')" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
}

# korvalreport with its standard output discarded; exec keeps the measured process the same.
report() { "$measure" run sh -c 'exec "$0" "$@" >/dev/null' "$bin/korvalreport" "$@"; }

printf '%-9s | %-22s | %10s | %10s | %s\n' cases run "wall" "cases/s" "peak memory"
for n in "${sizes[@]}"; do
  d=$work/run$n
  group_generated "$n" "$d" >/dev/null
  # Only the result is needed from here on.
  rm -f "$d/cases.gri" "$d/cases.gro" "$d/cases.txt" "$d/cases.dat"
  result=$d/cases_drg.txt
  # Read once so that every run below finds the file in the page cache alike.
  cat "$result" >/dev/null
  row "read floor (cat)" "$n" "$("$measure" run sh -c "cat '$result' >/dev/null")"
  row "summary" "$n" "$(report "$result")"
  row "summary as JSON" "$n" "$(report --json "$result")"
  row "summary + CSV" "$n" "$(report "--csv=$d/cases.csv" "$result")"
  row "summary + CSV + HTML" "$n" "$(report "--csv=$d/cases.csv" "--html=$d/cases.html" "$result")"
  row "summary at a base rate" "$n" "$(report --base-rate=9650.50 "$result")"
  row "summary + workbook" "$n" "$(report "--xlsx=$d/cases.xlsx" "$result")"
  printf '%-9s | result %s MB, CSV %s MB, workbook %s MB\n' "$n" \
    "$(awk -v b="$(stat -c %s "$result")" 'BEGIN { printf "%.0f", b / 1048576 }')" \
    "$(awk -v b="$(stat -c %s "$d/cases.csv")" 'BEGIN { printf "%.0f", b / 1048576 }')" \
    "$(awk -v b="$(stat -c %s "$d/cases.xlsx")" 'BEGIN { printf "%.0f", b / 1048576 }')"
  rm -rf "$d"
done
echo
echo "$(nproc) cores"
