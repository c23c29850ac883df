#!/usr/bin/env bash
# Sets up everything and runs every test twice: an optimised build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer (any finding fails the run); then the fuzz
# targets' smoke run, the Debian package and the Windows build under Wine. Each stage is
# announced with its number, and its time is printed when it ends; at the end (or at the stage
# that failed) a table of the stage times and the total.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly STAGE_COUNT=8
stage_number=0
stage_lines=()
run_started=$(date +%s)

minutes() {  # minutes SECONDS: "3 min 07 s"
  printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

summary() {
  echo
  echo "== Stage times"
  printf '%s\n' "${stage_lines[@]}"
  echo "   total: $(minutes $(($(date +%s) - run_started)))"
}

# stage TITLE COMMAND...: runs one stage; on failure prints the times so far and stops.
stage() {
  local title=$1
  shift
  stage_number=$((stage_number + 1))
  echo
  echo "== [$stage_number/$STAGE_COUNT] $title"
  local started rc=0
  started=$(date +%s)
  "$@" || rc=$?
  local took=$(($(date +%s) - started))
  if [ $rc -ne 0 ]; then
    stage_lines+=("   [$stage_number/$STAGE_COUNT] $title: FAILED (exit code $rc) after $(minutes $took)")
    summary
    exit $rc
  fi
  stage_lines+=("   [$stage_number/$STAGE_COUNT] $title: $(minutes $took)")
  echo "-- $title: $(minutes $took)"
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
# The fuzz targets, briefly: every reader of outside input over its seeds and every saved
# regression input (Clang build in build-fuzz/).
stage "fuzz targets' smoke run (build-fuzz/)" bash scripts/fuzz.sh --smoke
# The Debian package: built with CPack from build/, checked with lintian, unpacked and run.
stage "Debian package (scripts/package-deb.sh)" bash scripts/package-deb.sh
# The Windows programs, cross-built with MinGW-w64 and tested under Wine.
stage "Windows build and tests under Wine (scripts/test-windows.sh)" bash scripts/test-windows.sh
summary
