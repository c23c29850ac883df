#!/usr/bin/env bash
# Sets up everything and runs every test twice: an optimised build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer (any finding fails the run); then the fuzz
# targets' smoke run, the Debian package and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
(cd build && ctest --output-on-failure -j 2)

KORVAL_SANITIZE=1 bash scripts/setup.sh
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
(cd build-asan && ctest --output-on-failure -j 2)

# The fuzz targets, briefly: every reader of outside input over its seeds and every saved
# regression input (Clang build in build-fuzz/).
bash scripts/fuzz.sh --smoke

# The Debian package: built with CPack from build/, unpacked and run (scripts/package-deb.sh).
bash scripts/package-deb.sh

# The Windows programs, cross-built with MinGW-w64 and tested under Wine.
bash scripts/test-windows.sh
