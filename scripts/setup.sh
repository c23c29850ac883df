#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and builds the programs into
# build/bin. With KORVAL_SANITIZE=1 builds build-asan/ under AddressSanitizer and UBSan instead.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libexpat1-dev libxxhash-dev
          sqlite3 qt6-base-dev fonts-dejavu-core xvfb xauth python3 chromium nlohmann-json3-dev
          libxlsxwriter-dev python3-openpyxl libpcre2-dev pkg-config)
bash scripts/install-packages.sh "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${KORVAL_SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAL_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
fi
