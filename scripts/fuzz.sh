#!/usr/bin/env bash
# Fuzzing of every reader of outside input (doc/fuzzing.md). Installs Clang and libFuzzer when
# missing, builds the fuzz targets of tests/fuzz/ in build-fuzz/ (AddressSanitizer and UBSan),
# then:
#
#   bash scripts/fuzz.sh MINUTES [TARGET...]
#       fuzzes each target (all when none is named; "fuzz_" may be left off) for MINUTES, one
#       after the other, and prints per target the time, the executions, the coverage and the
#       crashes found. Found inputs stay in build-fuzz/fuzz/corpus/TARGET/, crash inputs in
#       build-fuzz/fuzz/crashes/TARGET/, the fuzzer's output in build-fuzz/fuzz/logs/TARGET.log.
#
#   bash scripts/fuzz.sh --smoke
#       runs every target a fixed number of times over its seeds and over every saved
#       regression input (tests/fuzz/regressions/TARGET/*); fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
  echo "usage: bash scripts/fuzz.sh MINUTES [TARGET...] | bash scripts/fuzz.sh --smoke" >&2
  exit 2
}

mode=campaign
minutes=
case "${1:-}" in
  --smoke) mode=smoke; shift ;;
  ''|*[!0-9.]*) usage ;;
  *) minutes=$1; shift ;;
esac
[ "$mode" = smoke ] && [ $# -gt 0 ] && usage

# Executions per target in the smoke run: its seeds and regression inputs, then mutations of them.
smoke_runs=500

bash scripts/install-packages.sh cmake make clang libfuzzer-14-dev llvm-14 libsqlite3-dev libexpat1-dev \
  libxxhash-dev libpcre2-dev pkg-config sqlite3 libxlsxwriter-dev

build=$root/build-fuzz
bin=$build/bin
work=$build/fuzz
started=$(date +%s)
mkdir -p "$work/logs"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DKORVAL_FUZZ=ON && cmake --build "$build" -j 2 --target fuzz_all; } \
       >"$work/logs/build.log" 2>&1; then
  tail -n 40 "$work/logs/build.log" >&2
  echo "fuzz build failed (log: $work/logs/build.log)" >&2
  exit 1
fi
echo "fuzz build: $(( $(date +%s) - started ))s"

all_targets=()
for f in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$f" .cpp)
  [ "$name" = fuzz_support ] || all_targets+=("$name")
done

# --- Seeds -------------------------------------------------------------------------------------
# Rebuilt on every call in build-fuzz/fuzz/seeds/TARGET/ from the samples and test data, plus the
# hand-made seeds committed in tests/fuzz/corpus/TARGET/.
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"

# seed TARGET SELECTORS FILE...: each file once per selector byte (put before the file's bytes,
# for targets whose first input byte picks versions or layouts), or as it is for SELECTORS "-".
seed() {
  local target=$1 selectors=$2 f s
  shift 2
  mkdir -p "$seeds/$target"
  for f in "$@"; do
    if [ "$selectors" = - ]; then
      cp "$f" "$seeds/$target/$(basename "$f")"
      continue
    fi
    for s in $selectors; do
      { printf "\\x$(printf %02x "$s")"; cat "$f"; } >"$seeds/$target/$s-$(basename "$f")"
    done
  done
}

# The case line of a single-case file: its first line without the line end, as "-indata" gives it.
lines=$work/lines
rm -rf "$lines"
mkdir -p "$lines"
for f in data/samples/drg2007.txt data/samples/drg2009.txt; do
  head -n 1 "$f" | tr -d '\r\n' >"$lines/$(basename "$f")"
done

# Small index files built by inxtool from the test tables.
indexes=$work/indexes
rm -rf "$indexes"
mkdir -p "$indexes"
for f in tests/data/results/dom.tsv tests/data/results/drg.tsv tests/data/pipeline/drg.tsv; do
  name=$(basename "$(dirname "$f")")_$(basename "$f" .tsv).inx
  "$bin/inxtool" build "$indexes/$name" "$f"
done

# The lookup images of those index files and of the fuzz build's dom.inx: the bytes that the
# trailer (the file's last 24 bytes: a name, the image's offset and size) points at.
images=$work/images
rm -rf "$images"
mkdir -p "$images"
for f in "$indexes"/*.inx "$bin/dom.inx"; do
  read -r offset size < <(tail -c 16 "$f" | od -An -tu8)
  head -c "$((offset + size))" "$f" | tail -c "$size" >"$images/$(basename "$f" .inx)"
done

seed fuzz_medstat_reader "0 1 2" data/samples/medstat_*.dat tests/data/input/*.dat
seed fuzz_case_text "0 1 2" data/samples/cases.spi tests/data/input/*.txt \
  tests/data/results/cases.spi
seed fuzz_single_case "0 1 2 3 4 5 6 7" "$lines"/*
seed fuzz_medstatfac "0 1 2 3 4 5 6" data/samples/medstatfac.txt tests/data/pipeline/fac_121*.txt
seed fuzz_version_table - data/config/auto.txt tests/data/pipeline/auto.txt
seed fuzz_findings_file - tests/data/findings/*_findings.csv
seed fuzz_rule_file - tests/data/check/*.csv
seed fuzz_profile - data/config/korval.ini
seed fuzz_index_source - tests/data/results/*.tsv tests/data/pipeline/*.tsv data/tables/dom/*.tsv
seed fuzz_index_file - "$indexes"/*.inx
seed fuzz_index_image - "$images"/*
seed fuzz_result_file "0 1 2 3" tests/data/results/cases_drg*.txt tests/data/results/record_*.txt \
  tests/data/pipeline/drg2009_*.txt
# A pair of result files: the long sample's result as old and new (selector byte, then the cut in
# the middle), and a result beside the same result cut short.
for f in tests/data/results/cases_drg*.txt tests/data/pipeline/drg2009_*.txt; do
  mkdir -p "$seeds/fuzz_result_compare"
  { printf '\x00\x80'; cat "$f" "$f"; } >"$seeds/fuzz_result_compare/same-$(basename "$f")"
  { printf '\x01\xa0'; cat "$f"; head -c 4000 "$f"; } >"$seeds/fuzz_result_compare/cut-$(basename "$f")"
done
seed fuzz_spiges_reader "0 1 2 7 30 255" data/samples/spiges_long.xml tests/data/spiges/*.xml
seed fuzz_grouper_dictionary 0 data/grouper/swissin2009.dic tests/data/pipeline/in.dic
seed fuzz_grouper_dictionary 1 data/grouper/swissout2009.dic tests/data/pipeline/out.dic
for t in "${all_targets[@]}"; do
  mkdir -p "$seeds/$t"
  if [ -d "tests/fuzz/corpus/$t" ]; then cp tests/fuzz/corpus/"$t"/* "$seeds/$t/"; fi
done

# --- Running -----------------------------------------------------------------------------------
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The options every run of TARGET gets: its dictionary, a time limit per input, a memory limit.
target_options() {
  local t=$1
  echo "-timeout=10 -rss_limit_mb=2048 -print_funcs=0"
  if [ -f "tests/fuzz/dict/$t.dict" ]; then echo "-dict=$root/tests/fuzz/dict/$t.dict"; fi
}

# Each target gets a temporary folder of its own (its scratch folders go there), removed after
# it. The targets write their input to a file for every execution: in memory (/dev/shm) that is
# more than ten times faster than on the disk.
tmp_base=$work/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp_base=/dev/shm/korval-fuzz-$$; fi
trap 'rm -rf "$tmp_base"' EXIT
with_tmp() {
  local t=$1
  shift
  rm -rf "${tmp_base:?}/$t"
  mkdir -p "$tmp_base/$t"
  local rc=0
  TMPDIR=$tmp_base/$t "$@" || rc=$?
  rm -rf "${tmp_base:?}/$t"
  return $rc
}

if [ "$mode" = smoke ]; then
  failed=()
  smoke_started=$(date +%s)
  for t in "${all_targets[@]}"; do
    regressions=()
    if [ -d "tests/fuzz/regressions/$t" ]; then regressions=("$root/tests/fuzz/regressions/$t"); fi
    # New inputs go to the first folder, a throw-away one; seeds and regressions are only read.
    rm -rf "$work/smoke/$t"
    mkdir -p "$work/smoke/$t" "$work/smoke-crashes/$t"
    log=$work/logs/$t.smoke.log
    # shellcheck disable=SC2046
    if with_tmp "$t" "$bin/$t" $(target_options "$t") -runs="$smoke_runs" -seed=1 \
        -artifact_prefix="$work/smoke-crashes/$t/" \
        "$work/smoke/$t" "$seeds/$t" "${regressions[@]}" >"$log" 2>&1; then
      echo "smoke $t: ok ($(grep -oE 'Done [0-9]+ runs' "$log" | tr -dc 0-9) runs)"
    else
      echo "smoke $t: FINDING (log: $log)"
      grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -n 5 | sed 's/^/    /'
      failed+=("$t")
    fi
  done
  echo "smoke: $(( $(date +%s) - smoke_started ))s for ${#all_targets[@]} targets," \
       "$(( $(date +%s) - started ))s with the build"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "smoke: findings in ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi

targets=()
if [ $# -eq 0 ]; then
  targets=("${all_targets[@]}")
else
  for t in "$@"; do
    t=fuzz_${t#fuzz_}
    [ -x "$bin/$t" ] || { echo "unknown target $t (known: ${all_targets[*]})" >&2; exit 2; }
    targets+=("$t")
  done
fi
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); print (s < 1 ? 1 : s) }')

findings=()
printf '%-26s %8s %12s %8s %8s %8s\n' target time executions cov ft crashes
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/crashes/$t"
  before=$(find "$work/crashes/$t" -type f | wc -l)
  log=$work/logs/$t.log
  # One fork job at a time keeps fuzzing past a crash, so that one known fault does not hide
  # the others; each crash input is kept.
  t0=$(date +%s)
  # shellcheck disable=SC2046
  with_tmp "$t" "$bin/$t" $(target_options "$t") -max_total_time="$seconds" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$work/crashes/$t/" "$work/corpus/$t" "$seeds/$t" >"$log" 2>&1 || true
  elapsed=$(( $(date +%s) - t0 ))
  # The last status line: "#EXECS: cov: N ft: N corp: N exec/s N oom/timeout/crash: a/b/c ...".
  status=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$status")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$status")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$status")
  after=$(find "$work/crashes/$t" -type f | wc -l)
  printf '%-26s %7ss %12s %8s %8s %8s\n' "$t" "$elapsed" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$(( after - before ))"
  # The findings of the run, one line per kind and place, with the number of reports.
  grep -hE 'runtime error:|ERROR: [A-Za-z]+Sanitizer|ERROR: libFuzzer' "$log" |
    sed -E 's/==[0-9]+==//; s/(runtime error: [^:0-9]*).*/\1/; s/ on (address|unknown).*//' |
    sort | uniq -c | sed "s|^ *\([0-9]*\) |    \1x |; s|$root/||" >>"$work/findings.txt" || true
  if [ -s "$work/findings.txt" ]; then
    findings+=("$t:" "$(cat "$work/findings.txt")")
  fi
  rm -f "$work/findings.txt"
done
if [ ${#findings[@]} -gt 0 ]; then
  echo "findings (reports of the run by kind and place):"
  printf '%s\n' "${findings[@]}"
fi
echo "crash inputs: $work/crashes/TARGET/ (keep each as tests/fuzz/regressions/TARGET/NAME)"
