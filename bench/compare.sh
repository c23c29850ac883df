#!/usr/bin/env bash
# korvalreport --compare benchmark: a synthetic MEDSTAT file of 1,000,000 cases (or the sizes
# given) is grouped by the real engine twice, with cost-weight versions 5.1 and 6.0 (grouper
# 1.11), then the two results are compared: in the same order (the usual case: the cases are
# paired as they are read), with the CSV of the changed cases and the HTML page, and with the new
# file in reverse order (every case waits for its partner: the most memory the pairing takes).
# Prints wall time, processor time, cases per second (both files, by wall time) and peak memory of
# each run, and the load of the machine before the runs. Target: two files of 1,000,000 cases in
# under 5 s and 256 MB.
#
#   bash bench/compare.sh [SIZES...]        (default: 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000)
row() {  # label cases measure-output
  local s kb cpu
  s=$(echo "$3" | field seconds); kb=$(echo "$3" | field maxrss_kb); cpu=$(echo "$3" | field cpu)
  [ "$(echo "$3" | field exit)" = 0 ] || { echo "run failed: $3" >&2; exit 1; }
  printf '%-9s | %-30s | %8.3f s | %8.3f s | %10.0f | %7.1f MB\n' "$2" "$1" "$s" "$cpu" \
    "$(awk -v n="$2" -v s="$s" 'BEGIN { print (s > 0 ? 2 * n / s : 0) }')" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
}
report() { "$measure" run sh -c 'exec "$0" "$@" >/dev/null' "$bin/korvalreport" "$@"; }

printf '%-9s | %-30s | %10s | %10s | %10s | %s\n' cases run wall cpu "cases/s" "peak memory"
for n in "${sizes[@]}"; do
  d=$work/run$n
  mkdir -p "$d"
  "$bin"/medstat_gen "$n" 42 long "$d/cases.dat" >/dev/null
  for v in 5.1 6.0; do
    cp "$d/cases.dat" "$d/v$v.dat"
    r=$("$measure" run "$work/korval" "-infile=$d/v$v.dat" -informat=MS "-cw=$v" -grouper=1.11)
    [ "$(echo "$r" | field exit)" = 0 ] || { echo "run $v failed: $r" >&2; exit 1; }
    rm -f "$d/v$v.dat" "$d/v$v.gri" "$d/v$v.gro" "$d/v$v.txt"
  done
  rm -f "$d/cases.dat"
  old=$d/v5.1_drg.txt new=$d/v6.0_drg.txt
  tac "$new" >"$d/reversed_drg.txt"
  cat "$old" "$new" "$d/reversed_drg.txt" >/dev/null  # into the page cache alike
  echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
  row "read floor (cat both)" "$n" "$("$measure" run sh -c "cat '$old' '$new' >/dev/null")"
  row "compare, same order" "$n" "$(report --compare "$old" "$new")"
  row "compare, JSON" "$n" "$(report --compare --json "$old" "$new")"
  row "compare + CSV + HTML" "$n" \
    "$(report --compare "--csv=$d/changes.csv" "--html=$d/changes.html" "$old" "$new")"
  row "compare, new file reversed" "$n" "$(report --compare "$old" "$d/reversed_drg.txt")"
  printf '%-9s | results %s MB each, CSV of the changed cases %s MB\n' "$n" \
    "$(awk -v b="$(stat -c %s "$old")" 'BEGIN { printf "%.0f", b / 1048576 }')" \
    "$(awk -v b="$(stat -c %s "$d/changes.csv")" 'BEGIN { printf "%.0f", b / 1048576 }')"
  rm -rf "$d"
done
echo
echo "$(nproc) cores"
