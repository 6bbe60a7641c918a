#!/usr/bin/env bash
# Builds the interface (its output is embedded in the executables) and then every C++ target.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VARLUNE_BUILD_DIR:-$ROOT/build}"

if [ -f "$ROOT/interface/package.json" ]; then
  echo "[Build] interface"
  (cd "$ROOT/interface" && npm run --silent build)
fi
# Optimised without debug information: a third less compiling than with it, which is most of a fresh machine's test
# run. VARLUNE_BUILD_TYPE=RelWithDebInfo keeps the symbols for a debugger.
BUILD_TYPE="${VARLUNE_BUILD_TYPE:-Release}"
echo "[Build] engine, host and tools in $BUILD_DIR ($BUILD_TYPE)"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
