#!/usr/bin/env bash
# Reading Fountain in process, side by side in one run: varlune's reader (the ReadFountain case of the interchange
# benchmark, Google Benchmark's median) against fountain-js's parse (pinned in package.json, timed in node after a
# warm-up, median of its rounds), on the same file, with fountain-js's time divided by ours. Both sides count
# processor time, so that other work on the machine does not tilt the ratio.
# Usage: fountain-reading.sh PATH/TO/varlune_interchange_benchmark   (reads the longest fixture, vikings)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
benchmark="$(realpath "$1")"
source_dir="$(cd "$here/../../.." && pwd)"
file="$source_dir/../shared/fixtures/screenplays/vikings/vikings.fountain"
[ -f "$file" ] || { echo "no shared screenplays beside the repository ($file)"; exit 77; }
[ -d "$here/node_modules/fountain-js" ] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)

ours_ms="$(VARLUNE_SOURCE_DIR="$source_dir" "$benchmark" --benchmark_filter='^ReadFountain$' \
  --benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_format=json |
  node -e 'const r = JSON.parse(require("fs").readFileSync(0, "utf8")).benchmarks
             .find((b) => b.aggregate_name === "median");
           const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[r.time_unit];
           console.log((r.cpu_time * scale).toFixed(4));')"
theirs_ms="$(node "$here/fountain-js-parse.js" "$file" 9)"

echo "file: $(basename "$file") ($(wc -c <"$file") bytes)"
printf '%-26s %12s\n' reader "median processor time (ms)" "varlune readFountain" "$ours_ms" "fountain-js 1.2.4 parse" "$theirs_ms"
awk -v a="$theirs_ms" -v b="$ours_ms" 'BEGIN { printf "fountain-js / varlune (reading Fountain): x%.1f\n", a / b }'
