#!/usr/bin/env bash
# Export and import of stores of 50, 200 and 400 scripts of the same size (so the largest record stays the same while
# the store grows): time and peak resident memory of each step, each in a process of its own, beside the time of
# `sqlite3 .dump` of the same store. Also imports a file the export refused would be made of (the same file cut
# short), to show what a refusal costs.
#
#   run.sh [BENCHMARK_BINARY] [WORK_FOLDER] [SCREENPLAY] [PAGES]
#
# The store folders are kept, so a second binary (an earlier build) can be timed on the same stores: give it as
# BENCHMARK_BINARY with the same WORK_FOLDER; stores that exist are not filled again.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
BINARY="${1:-$ROOT/build/engine/store/backup/backup_benchmark}"
WORK="${2:-/tmp/varlune-backup-bench}"
SCREENPLAY="${3:-/work/shared/fixtures/screenplays/brick-and-steel/brick-and-steel.fountain}"
PAGES="${4:-120}"
if [ ! -f "$SCREENPLAY" ]; then
  echo "[Backup benchmark] skipped: no screenplay at $SCREENPLAY (give one as the third argument)"
  exit 0
fi

# Runs a step under /usr/bin/time and prints its own line and the peak resident size the kernel saw.
measured() {
  local log
  log="$(mktemp)"
  /usr/bin/time -v "$@" 2>"$log" | head -1
  grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$log" | sed 's/^[[:space:]]*/    /'
  rm -f "$log"
}

for scripts in 50 200 400; do
  folder="$WORK/$scripts"
  if [ ! -f "$folder/store.sqlite" ]; then
    "$BINARY" fill "$folder" "$SCREENPLAY" "$scripts" "$PAGES"
  fi
  echo "== $scripts scripts of $PAGES pages ($(du -m "$folder/store.sqlite" | cut -f1) MB store)"
  start=$(date +%s.%N)
  sqlite3 "$folder/store.sqlite" .dump >/dev/null
  echo "  sqlite3 .dump: $(echo "$(date +%s.%N) - $start" | bc) s"
  rm -rf "$folder/export"
  measured "$BINARY" export "$folder"
  file="$(ls "$folder"/export/*.varlune)"
  measured "$BINARY" import "$folder" "$file"
  head -c "$(( $(stat -c %s "$file") / 2 ))" "$file" >"$folder/cut.varlune"
  measured "$BINARY" import "$folder" "$folder/cut.varlune" || true
done
