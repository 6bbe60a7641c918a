#!/usr/bin/env bash
# Starts PostgreSQL and the stand-in, runs the sync throughput benchmark against them and stops both.
#   cloud/bench/run-benchmark.sh [build folder]   (default: build)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
exec bash "$ROOT/cloud/tests/with-cloud.sh" "$BUILD/cloud/varlune-cloud" "$BUILD/cloud/bench/varlune_cloud_benchmark"
