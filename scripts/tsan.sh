#!/usr/bin/env bash
# The engine under ThreadSanitizer (build-tsan/): the engine's tests, whose runs group on several
# threads, and a generated file of 20,000 cases grouped with eight threads, its result the same
# bytes as with one, as MEDSTAT and as SpiGes. Any data race stops it with the race's report.
#
#   bash scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh cmake g++ make libgtest-dev libsqlite3-dev libexpat1-dev \
  libxxhash-dev nlohmann-json3-dev libxlsxwriter-dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ThreadSanitizer cannot start where the kernel spreads memory mappings wider than it knows
# ("unexpected memory mapping"); there the build (which runs inxtool) and the runs go without
# address randomisation.
run=()
echo 'int main() { return 0; }' | g++ -fsanitize=thread -x c++ - -o "$work/probe"
if ! probe=$("$work/probe" 2>&1) && [[ $probe == *ThreadSanitizer* ]]; then
  echo "tsan: address randomisation off for the build and the runs (setarch -R)"
  run=(setarch "$(uname -m)" -R)
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAL_TSAN=ON -DKORVAL_BENCH=OFF \
  >/dev/null
tests=(results_test pipeline_test input_test spine_test)
"${run[@]}" cmake --build build-tsan -j "$jobs" --target korval tabgrouper medstat_gen inxtool \
  korval_data "${tests[@]}"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
for t in "${tests[@]}"; do
  echo "-- $t"
  "${run[@]}" build-tsan/bin/"$t" --gtest_brief=1
done

bin=$PWD/build-tsan/bin
cp "$bin"/korval "$bin"/tabgrouper "$bin"/drg.inx "$bin"/dom.inx "$bin"/korval.ini \
   "$bin"/auto.txt "$bin"/*.dic "$work"/
"${run[@]}" "$bin"/medstat_gen 20000 5 long "$work/cases.dat" >/dev/null
korval() { "${run[@]}" "$work"/korval -cw=6.0 -grouper=1.11 "$@"; }
korval "-infile=$work/cases.dat" -informat=MS -threads=8
cp "$work/cases.txt" "$work/text.dat"
cp "$work/cases.gro" "$work/text.gro"
korval "-infile=$work/text.dat" -informat=DRG -no3m= -threads=8 "-outfile=$work/eight.txt"
korval "-infile=$work/text.dat" -informat=DRG -no3m= -threads=1 "-outfile=$work/one.txt"
cmp "$work/eight.txt" "$work/one.txt"
cmp "$work/eight.txt" "$work/cases_drg.txt"
# The same cases as a SpiGes file, cut into pieces read on eight threads, and on one.
"${run[@]}" "$bin"/medstat_gen --spiges 20000 5 long "$work/cases.xml" >/dev/null
korval "-infile=$work/cases.xml" -informat=SPIGES -threads=8 "-outfile=$work/spiges_eight.txt"
cp "$work/cases.txt" "$work/spiges_eight_text.txt"
korval "-infile=$work/cases.xml" -informat=SPIGES -threads=1 "-outfile=$work/spiges_one.txt"
cmp "$work/spiges_eight.txt" "$work/spiges_one.txt"
cmp "$work/spiges_eight_text.txt" "$work/cases.txt"
echo "tsan: no data race; 20000 cases the same bytes with eight threads and with one, MEDSTAT and SpiGes"
