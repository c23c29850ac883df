#!/usr/bin/env bash
# Sets up everything and groups the bundled MEDSTAT sample with cost-weight version 6.0 and
# grouper 1.11; prints where the result is.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
work=$(mktemp -d)
cp data/samples/medstat_long.dat "$work/cases.dat"
build/bin/korval "-infile=$work/cases.dat" -informat=MS -cw=6.0 -grouper=1.11 -hide=0
echo
echo "Result file: $work/cases_drg.txt ($(wc -l < "$work/cases_drg.txt") cases)"
