# Shared start of the whole-process benchmarks (sourced): builds what is missing, names the
# programs, and lays a copy of the engine with its tables and the stand-in grouper in a
# temporary folder $work (the engine reads its tables from its own folder), removed on exit.
# Sets: bin, measure, work; defines field NAME (the value of NAME=... in korval_measure output).
bash scripts/setup.sh >/dev/null
bin=$PWD/build/bin
measure=$bin/korval_measure
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin"/korval "$bin"/tabgrouper "$bin"/drg.inx "$bin"/dom.inx "$bin"/korval.ini \
   "$bin"/auto.txt "$bin"/*.dic "$work"/

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
