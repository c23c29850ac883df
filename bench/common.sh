# Shared start of the whole-process benchmarks (sourced): builds what is missing, names the
# programs, and lays a copy of the engine with its tables and the stand-in grouper in a
# temporary folder $work (the engine reads its tables from its own folder), removed on exit.
# KORVAL_BENCH_PROGRAMS names another folder to take korval and tabgrouper from (a build linked
# whole: cmake -S . -B build-static -DKORVAL_STATIC_PROGRAMS=ON, then build-static/bin; or a kept
# copy of an earlier bin/), with the tables and settings beside them where it holds them, else
# those of build/bin; the measuring program and the trivial program of the floor come from
# build/bin.
# Sets: bin, measure, work; defines field NAME (the value of NAME=... in korval_measure output),
# group_generated and group_generated_spiges.
bash scripts/setup.sh >/dev/null
bin=$PWD/build/bin
measure=$bin/korval_measure
programs=${KORVAL_BENCH_PROGRAMS:-$bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$programs"/korval "$programs"/tabgrouper "$work"/
for f in drg.inx dom.inx korval.ini auto.txt swissin2009.dic swissout2009.dic; do
  if [ -f "$programs/$f" ]; then cp "$programs/$f" "$work/"; else cp "$bin/$f" "$work/"; fi
done

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

# group_generated N DIR: N synthetic long MEDSTAT cases in DIR/cases.dat, grouped by the engine
# ("MS", cost-weight version 6.0, grouper 1.11); prints the measurement and fails with it when
# the run does not end with exit code 0.
group_generated() {
  mkdir -p "$2"
  "$bin"/medstat_gen "$1" 42 long "$2/cases.dat" >/dev/null
  local r
  sync
  r=$("$measure" run "$work/korval" "-infile=$2/cases.dat" -informat=MS -cw=6.0 -grouper=1.11 \
      2>/dev/null)
  [ "$(echo "$r" | field exit)" = 0 ] || { echo "MS run failed: $r" >&2; return 1; }
  echo "$r"
}

# group_generated_spiges N DIR: the same N cases as group_generated's, as a SpiGes file
# DIR/cases.xml, grouped by the engine ("SPIGES", 6.0, grouper 1.11); prints the measurement.
group_generated_spiges() {
  mkdir -p "$2"
  "$bin"/medstat_gen --spiges "$1" 42 long "$2/cases.xml" >/dev/null
  local r
  sync
  r=$("$measure" run "$work/korval" "-infile=$2/cases.xml" -informat=SPIGES -cw=6.0 \
      -grouper=1.11 2>/dev/null)
  [ "$(echo "$r" | field exit)" = 0 ] || { echo "SPIGES run failed: $r" >&2; return 1; }
  echo "$r"
}
