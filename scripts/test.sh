#!/usr/bin/env bash
# Sets up everything and runs every test twice: an optimised build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer (any finding fails the run); then the engine
# under ThreadSanitizer, the fuzz targets' smoke run, the Debian package and the Windows build
# under Wine. Each stage is
# announced with its number, and its time is printed when it ends; at the end (or at the stage
# that failed) a table of the stage times and the total, each with the processor time it took
# (user and system time of every program it ran: on a machine shared with other work the wall
# time grows, the processor time hardly).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly STAGE_COUNT=9
stage_number=0
stage_lines=()
run_started=$(date +%s)

minutes() {  # minutes SECONDS: "3 min 07 s"
  printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

# The processor seconds of every program this script has waited for so far, in cpu_total.
# (`times` must run in this shell, not in a command substitution's, hence the file.)
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_total=0
count_cpu() {
  times >"$times_file"
  cpu_total=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/)
                             printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")
}

summary() {
  echo
  echo "== Stage times"
  printf '%s\n' "${stage_lines[@]}"
  count_cpu
  echo "   total: $(minutes $(($(date +%s) - run_started))) (processor $(minutes "$cpu_total"))"
}

# stage TITLE COMMAND...: runs one stage; on failure prints the times so far and stops.
stage() {
  local title=$1
  shift
  stage_number=$((stage_number + 1))
  echo
  echo "== [$stage_number/$STAGE_COUNT] $title"
  local started cpu_started rc=0
  started=$(date +%s)
  count_cpu
  cpu_started=$cpu_total
  "$@" || rc=$?
  count_cpu
  local took
  took="$(minutes $(($(date +%s) - started))) (processor $(minutes $((cpu_total - cpu_started))))"
  if [ $rc -ne 0 ]; then
    stage_lines+=("   [$stage_number/$STAGE_COUNT] $title: FAILED (exit code $rc) after $took")
    summary
    exit $rc
  fi
  stage_lines+=("   [$stage_number/$STAGE_COUNT] $title: $took")
  echo "-- $title: $took"
}

ctest_in() {  # ctest_in BUILD_DIR: every test of that build; a build without tests fails
  (cd "$1" && ctest --output-on-failure --no-tests=error -j 2)
}

sanitized_tests() {
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    ctest_in build-asan
}

stage "packages and optimised build (build/)" bash scripts/setup.sh
stage "tests of the optimised build" ctest_in build
# The README's first command, on the build just made.
stage "the sample run (scripts/run-sample.sh)" bash scripts/run-sample.sh
stage "build under AddressSanitizer and UBSan (build-asan/)" env KORVAL_SANITIZE=1 bash scripts/setup.sh
stage "tests under AddressSanitizer and UBSan" sanitized_tests
# The engine groups cases on several threads: its tests and a generated run under ThreadSanitizer.
stage "engine under ThreadSanitizer (build-tsan/, scripts/tsan.sh)" bash scripts/tsan.sh
# The fuzz targets, briefly: every reader of outside input over its seeds and every saved
# regression input (Clang build in build-fuzz/).
stage "fuzz targets' smoke run (build-fuzz/)" bash scripts/fuzz.sh --smoke
# The Debian package: built with CPack from build/, checked with lintian, unpacked and run.
stage "Debian package (scripts/package-deb.sh)" bash scripts/package-deb.sh
# The Windows programs, cross-built with MinGW-w64 and tested under Wine.
stage "Windows build and tests under Wine (scripts/test-windows.sh)" bash scripts/test-windows.sh
summary
