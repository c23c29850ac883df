#!/usr/bin/env bash
# Groups the same inputs with two builds of the programs and compares every file the runs wrote
# (SPG input text, grouper input and output, result files, console output, exit codes) with cmp.
# Findings files that only the new build writes are listed as additions.
# Use it before and after a change to the engine: keep a copy of build/bin as OLD_BIN.
# NEW_OPTIONS holds arguments given to every run of the new build's korval besides the run's own
# (NEW_OPTIONS=-threads=8: the same bytes with eight grouping threads).
#
#   [NEW_OPTIONS=...] bash scripts/compare-runs.sh OLD_BIN NEW_BIN [CASES]   (default CASES: 100000)
set -euo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
cases=${3:-100000}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$new"/medstat_gen "$cases" 7 long "$work/gen.dat" >/dev/null
"$new"/medstat_gen $((cases / 10 + 1)) 11 short "$work/genshort.dat" >/dev/null
line09=$(head -n 1 "$src/data/samples/drg2009.txt" | tr -d '\r')
line07=$(head -n 1 "$src/data/samples/drg2007.txt" | tr -d '\r')

# name|input file|arguments (without -infile)
runs=(
  "ms60|gen.dat|-informat=MS -cw=6.0 -grouper=1.11 -hide=0"
  "ms60f|gen.dat|-informat=MS -cw=6.0 -grouper=1.11 -language=F"
  "ms51|gen.dat|-informat=MS -cw=5.1 -grouper=1.10 -hide=0"
  "ms51b|gen.dat|-informat=MS -cw=5.1 -grouper=1.7"
  "ms51c|gen.dat|-informat=MS -cw=5.1 -grouper=1.6"
  "ms41|gen.dat|-informat=MS -cw=4.1 -grouper=1.8"
  "ms31|genshort.dat|-informat=MS -cw=3.1 -grouper=1.7"
  "ms3_1|genshort.dat|-informat=MS -grouper=1.9"
  "msauto|gen.dat|-informat=MS -auto -grouper=1.11"
  "long|$src/data/samples/medstat_long.dat|-informat=MS -cw=6.0 -grouper=1.11 -hide=0"
  "short|$src/data/samples/medstat_short.dat|-informat=MS -cw=3.1 -grouper=1.7 -hide=0"
  "spi|$src/data/samples/cases.spi|-informat=DRG -cw=6.0 -grouper=1.11 -hide=0"
  "d09|$src/data/samples/drg2009.txt|-informat=DRG2009 -cw=6.0 -grouper=1.11 -outformat=MEDSTATDRG -hide=0"
  "d09p|$src/data/samples/drg2009.txt|-informat=DRG2009 -cw=5.1 -grouper=1.9 -outformat=DRGPRF"
  "d07|$src/data/samples/drg2007.txt|-informat=DRG2007 -auto -outformat=ordi -hide=0"
  "fac|$src/data/samples/medstatfac.txt|-informat=MEDSTATFAC -cw=4.1 -hide=0"
  "facordi|$src/data/samples/medstatfac.txt|-informat=MEDSTATFAC -cw=6.0 -grouper=1.11 -outformat=ordi"
  "d09o|$src/data/samples/drg2009.txt|-informat=DRG2009 -cw=6.0 -grouper=1.11 -outformat=ordi"
  "facauto|$src/data/samples/medstatfac.txt|-informat=MEDSTATFAC -auto"
)

run_all() {
  local bin=$1 out=$2
  local -a extra
  read -r -a extra <<<"${3:-}"
  mkdir -p "$out/prog"
  cp "$bin"/korval "$bin"/tabgrouper "$bin"/drg.inx "$bin"/dom.inx "$bin"/korval.ini \
     "$bin"/auto.txt "$bin"/*.dic "$out/prog/"
  for r in "${runs[@]}"; do
    IFS='|' read -r name input args <<<"$r"
    mkdir -p "$out/$name"
    case $input in /*) cp "$input" "$out/$name/" ;; *) cp "$work/$input" "$out/$name/" ;; esac
    local f="$out/$name/$(basename "$input")"
    # shellcheck disable=SC2086
    set +e
    "$out/prog/korval" "-infile=$f" $args "${extra[@]}" >"$out/$name/console.out" 2>/dev/null
    echo $? >"$out/$name/exit"
    set -e
    sed -i "s#$out#ROOT#g" "$out/$name/console.out"
  done
  # One single case through -indata, and DRG with -no3m= on the MS run's own files.
  mkdir -p "$out/indata"
  "$out/prog/korval" "-indata=$line09" -informat=DRG2009 -cw=6.0 -grouper=1.11 "${extra[@]}" \
    "-outfile=$out/indata/r.txt" -outformat=MEDSTATDRG17 >/dev/null 2>&1; echo $? >"$out/indata/exit"
  "$out/prog/korval" "-indata=$line07" -informat=DRG2007 -cw=5.1 -grouper=1.10 "${extra[@]}" \
    "-outfile=$out/indata/s.txt" >/dev/null 2>&1; echo $? >>"$out/indata/exit"
  mkdir -p "$out/no3m"
  cp "$out/ms60/gen.txt" "$out/no3m/text.dat"; cp "$out/ms60/gen.gro" "$out/no3m/text.gro"
  "$out/prog/korval" "-infile=$out/no3m/text.dat" -informat=DRG -no3m= -cw=6.0 -grouper=1.11 \
    "${extra[@]}" >/dev/null 2>&1; echo $? >"$out/no3m/exit"
  # The same cases twice (every case identifier of the second half a finding), and the texts
  # switched to French by an "F" case in the middle of the file.
  mkdir -p "$out/no3mdup" "$out/no3mfr"
  cat "$out/ms60/gen.txt" "$out/ms60/gen.txt" >"$out/no3mdup/text.dat"
  cat "$out/ms60/gen.gro" "$out/ms60/gen.gro" >"$out/no3mdup/text.gro"
  awk -F'|' -v OFS='|' -v at=$((cases / 2 + 1)) 'NR == at { $3 = "F" } { print }' \
    "$out/ms60/gen.txt" >"$out/no3mfr/text.dat"
  cp "$out/ms60/gen.gro" "$out/no3mfr/text.gro"
  for d in no3mdup no3mfr; do
    "$out/prog/korval" "-infile=$out/$d/text.dat" -informat=DRG -no3m= -cw=6.0 -grouper=1.11 \
      -hide=0 "${extra[@]}" >"$out/$d/console.out" 2>/dev/null; echo $? >"$out/$d/exit"
    sed -i "s#$out#ROOT#g" "$out/$d/console.out"
  done
  rm -rf "$out/prog"
}

run_all "$old" "$work/old"
run_all "$new" "$work/new" "${NEW_OPTIONS:-}"
bad=0
while IFS= read -r f; do
  rel=${f#"$work/old/"}
  if ! cmp -s "$f" "$work/new/$rel"; then echo "DIFFERS: $rel"; bad=1; fi
done < <(find "$work/old" -type f | sort)
added=0
while IFS= read -r f; do
  rel=${f#"$work/new/"}
  [ -e "$work/old/$rel" ] && continue
  case $rel in
    # Findings files name the doubts about an input beside its result: an addition, not a change.
    *_findings.csv) echo "added: $rel"; added=$((added + 1)) ;;
    *) echo "ONLY IN NEW: $rel"; bad=1 ;;
  esac
done < <(find "$work/new" -type f | sort)
n=$(find "$work/old" -type f | wc -l)
if [ $bad = 0 ]; then
  echo "same: $n files byte for byte ($cases generated cases); $added findings files added"
fi
exit $bad
