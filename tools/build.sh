#!/usr/bin/env bash
# Builds the interface (its output is embedded in the executables) and then every C++ target.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VARLUNE_BUILD_DIR:-$ROOT/build}"

if [ -f "$ROOT/interface/package.json" ]; then
  echo "[Build] interface"
  (cd "$ROOT/interface" && npm run --silent build)
fi
echo "[Build] engine, host and tools in $BUILD_DIR"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
