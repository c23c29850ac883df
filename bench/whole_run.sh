#!/usr/bin/env bash
# Whole-run benchmark: synthetic MEDSTAT files of 10,000, 100,000 and 1,000,000 cases grouped by
# the real engine with the bundled tables and tabgrouper. Prints one table: cases per second and
# peak memory of the "MS" pipeline, of "DRG" with -no3m= (engine work alone) with the default
# threads (one per core), with -threads=1 and with -threads=8, the MS share spent outside the
# grouper, and the input/output floor (plain buffered copy of the same bytes); then the same cases
# from SpiGes XML ("SPIGES") beside the run of their SPG input text as "DRG"; then
# the median time to open drg.inx and dom.inx in a fresh process, and the median latency of 200
# single-case "DRG2009" runs with -indata against the floor of starting two trivial processes
# (the engine's and the grouper's), measured in turn. Each batch run starts after `sync`: the
# gigabytes that the run before it wrote are on the disk, not being written back during it.
# "single" measures only the opening of the index files and the single cases.
#
#   bash bench/whole_run.sh [SIZES...]        (default: 10000 100000 1000000)
#   bash bench/whole_run.sh single
#   KORVAL_BENCH_PROGRAMS=build-static/bin bash bench/whole_run.sh single   (the build linked whole)
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
[ "${sizes[0]}" != single ] || sizes=()
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }

[ ${#sizes[@]} -eq 0 ] || printf '%-9s | %-22s | %-22s | %-22s | %-22s | %-16s | %-14s | %s\n' cases \
  "MS cases/s (peak MB)" "DRG -no3m cases/s (MB)" "DRG -threads=1 (MB)" "DRG -threads=8 (MB)" \
  "MS outside grp s" "floor s (copy)" "DRG/floor"
for n in "${sizes[@]}"; do
  d=$work/run$n
  ms=$(group_generated "$n" "$d")
  ms_s=$(echo "$ms" | field seconds); ms_kb=$(echo "$ms" | field maxrss_kb)
  # The grouper alone on the same input, to tell its share from the engine's.
  sync
  grp=$("$measure" run "$work/tabgrouper" -i "$d/cases.gri" -u "$d/again.gro" \
        -it "$work/swissin2009.dic" -ut "$work/swissout2009.dic" -e -g 03111)
  grp_s=$(echo "$grp" | field seconds)
  outside=$(awk -v a="$ms_s" -v b="$grp_s" 'BEGIN { printf "%.3f", a - b }')
  # Engine work alone: the SPG input text and grouper output that the MS run left.
  cp "$d/cases.txt" "$d/text.dat"
  cp "$d/cases.gro" "$d/text.gro"
  drg_run() {
    local r
    sync
    r=$("$measure" run "$work/korval" "-infile=$d/text.dat" -informat=DRG -no3m= -cw=6.0 \
        -grouper=1.11 "$@" 2>/dev/null)
    [ "$(echo "$r" | field exit)" = 0 ] || { echo "DRG run failed: $r" >&2; exit 1; }
    echo "$r"
  }
  drg=$(drg_run)
  drg_s=$(echo "$drg" | field seconds); drg_kb=$(echo "$drg" | field maxrss_kb)
  one=$(drg_run -threads=1)
  one_s=$(echo "$one" | field seconds); one_kb=$(echo "$one" | field maxrss_kb)
  eight=$(drg_run -threads=8)
  eight_s=$(echo "$eight" | field seconds); eight_kb=$(echo "$eight" | field maxrss_kb)
  out_bytes=$(stat -c %s "$d/text_drg.txt")
  sync
  floor=$("$measure" copy "$d/floor.out" "$out_bytes" "$d/text.dat" "$d/text.gro")
  floor_s=$(echo "$floor" | field seconds)
  mb() { awk -v k="$1" 'BEGIN { print k / 1024 }'; }
  printf '%-9s | %10s (%5.1f MB) | %10s (%5.1f MB) | %10s (%5.1f MB) | %10s (%5.1f MB) | %16s | %14s | %.1f\n' \
    "$n" "$(rate "$n" "$ms_s")" "$(mb "$ms_kb")" "$(rate "$n" "$drg_s")" "$(mb "$drg_kb")" \
    "$(rate "$n" "$one_s")" "$(mb "$one_kb")" "$(rate "$n" "$eight_s")" "$(mb "$eight_kb")" \
    "$outside" "$floor_s" "$(awk -v a="$drg_s" -v b="$floor_s" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  rm -rf "$d"
done

# The same cases from SpiGes XML: the whole run, and the share of its first stage (the XML read
# into the SPG input text), measured by the run of the same file's SPG input text as "DRG".
[ ${#sizes[@]} -eq 0 ] || printf '\n%-9s | %-24s | %-24s | %-16s | %s\n' cases "SPIGES cases/s (peak MB)" \
  "DRG of its text cases/s" "XML stage s" "XML MB"
for n in "${sizes[@]}"; do
  d=$work/spiges$n
  sp=$(group_generated_spiges "$n" "$d")
  sp_s=$(echo "$sp" | field seconds); sp_kb=$(echo "$sp" | field maxrss_kb)
  cp "$d/cases.txt" "$d/text.dat"
  sync
  rest=$("$measure" run "$work/korval" "-infile=$d/text.dat" -informat=DRG -cw=6.0 -grouper=1.11 \
         2>/dev/null)
  rest_s=$(echo "$rest" | field seconds)
  printf '%-9s | %12s (%5.1f MB) | %24s | %16s | %s\n' "$n" "$(rate "$n" "$sp_s")" \
    "$(awk -v k="$sp_kb" 'BEGIN { print k / 1024 }')" "$(rate "$n" "$rest_s")" \
    "$(awk -v a="$sp_s" -v b="$rest_s" 'BEGIN { printf "%.2f", a - b }')" \
    "$(awk -v b="$(stat -c %s "$d/cases.xml")" 'BEGIN { printf "%.0f", b / 1048576 }')"
  rm -rf "$d"
done

median() { sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] * 1000 }'; }

# Opening the two index files, as a run starts: median of 50 fresh processes.
opens=()
for _ in $(seq 50); do
  opens+=("$("$measure" open "$work/drg.inx" "$work/dom.inx" | field seconds)")
done

# One case per run, as hospital systems call it, and the floor of two process starts: median of
# 200 runs each, taken in turn so that both see the same machine.
line=$(head -n 1 data/samples/drg2009.txt | tr -d '\r')
times=()
cpus=()
floors=()
for _ in $(seq 200); do
  r=$("$measure" run "$work/korval" "-indata=$line" "-outfile=$work/single.txt" \
      -informat=DRG2009 -cw=6.0 -grouper=1.11 2>/dev/null)
  times+=("$(echo "$r" | field seconds)")
  cpus+=("$(echo "$r" | field cpu)")
  floors+=("$("$measure" twice "$bin/korval_noop" | field seconds)")
done
open_ms=$(printf '%s\n' "${opens[@]}" | median)
single_ms=$(printf '%s\n' "${times[@]}" | median)
cpu_ms=$(printf '%s\n' "${cpus[@]}" | median)
floor_ms=$(printf '%s\n' "${floors[@]}" | median)
echo
echo "drg.inx and dom.inx opened: median ${open_ms} ms (50 fresh processes)"
echo "DRG2009 single case with -indata ($programs): median ${single_ms} ms per run" \
     "(processor ${cpu_ms} ms; 200 runs); two trivial process starts: median ${floor_ms} ms;" \
     "ratio $(awk -v a="$single_ms" -v b="$floor_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }');" \
     "$(nproc) cores"
