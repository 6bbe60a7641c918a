#!/usr/bin/env bash
# Installs everything, builds everything and runs every test: the C++ suites and the scripted tests under CTest
# (engine, host, command line, cloud stand-in), the interface's unit tests and the browser tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VARLUNE_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/tools/setup/setup.sh"
bash "$ROOT/tools/build.sh"

status=0
echo "[Test] C++ and scripted tests (CTest)"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)") || status=1

echo "[Test] fuzz harnesses (regression inputs and a short run each)"
bash "$ROOT/tools/fuzz/fuzz.sh" ci || status=1

if [ -f "$ROOT/interface/package.json" ]; then
  echo "[Test] interface unit tests"
  (cd "$ROOT/interface" && npm run --silent test) || status=1
  if grep -q '"test:browser"' "$ROOT/interface/package.json"; then
    echo "[Test] browser tests"
    (cd "$ROOT/interface" && VARLUNE_BUILD_DIR="$BUILD_DIR" npm run --silent test:browser) || status=1
  fi
fi

if [ "$status" -ne 0 ]; then
  echo "[Test] FAILED"
else
  echo "[Test] all suites passed"
fi
exit "$status"
