#!/usr/bin/env bash
# Times varlune-cli against afterwriting (the npm Fountain-to-PDF converter, pinned in package.json) on the same
# script in the same run: Fountain to PDF and Final Draft to PDF with varlune-cli, Fountain to PDF with afterwriting.
# Each job runs RUNS times (default 3) after one warm-up; the median wall time and the peak resident memory are
# reported, with afterwriting's median divided by ours.
# Usage: run.sh PATH/TO/varlune-cli [SCRIPT-FOLDER]   (default: the longest fixture, vikings)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cli="$(realpath "$1")"
folder="${2:-$here/../../../../shared/fixtures/screenplays/vikings}"
name="$(basename "$folder")"
runs="${RUNS:-3}"
[ -d "$here/node_modules/afterwriting" ] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# median_and_peak LABEL COMMAND...: prints "LABEL median_seconds peak_kb".
measure() {
  local label="$1"
  shift
  "$@" >/dev/null 2>&1  # warm-up (file cache, font loading)
  local times=() peak=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    read -r seconds kb <"$work/time"
    times+=("$seconds")
    [ "$kb" -gt "$peak" ] && peak="$kb"
  done
  local median
  median="$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
  echo "$label $median $peak"
}

ours_fountain="$(measure varlune-fountain "$cli" convert "$folder/$name.fountain" "$work/ours-f.pdf")"
ours_fdx="$(measure varlune-fdx "$cli" convert "$folder/$name.fdx" "$work/ours-x.pdf")"
theirs="$(measure afterwriting node "$here/node_modules/afterwriting/awc.js" --source "$folder/$name.fountain" \
  --pdf "$work/theirs.pdf" --overwrite)"

echo "script: $name ($(wc -c <"$folder/$name.fountain") bytes Fountain, $(wc -c <"$folder/$name.fdx") bytes FDX), $runs runs each"
printf '%-28s %12s %14s %8s\n' job "median (s)" "peak RSS (KB)" pages
for line in "$ours_fountain" "$ours_fdx" "$theirs"; do
  read -r label median peak <<<"$line"
  case "$label" in
    varlune-fountain) pdf="$work/ours-f.pdf"; what="varlune-cli Fountain->PDF" ;;
    varlune-fdx) pdf="$work/ours-x.pdf"; what="varlune-cli FDX->PDF" ;;
    *) pdf="$work/theirs.pdf"; what="afterwriting Fountain->PDF" ;;
  esac
  printf '%-28s %12s %14s %8s\n' "$what" "$median" "$peak" "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
done
read -r _ ours_median ours_peak <<<"$ours_fountain"
read -r _ theirs_median theirs_peak <<<"$theirs"
awk -v a="$theirs_median" -v b="$ours_median" -v c="$theirs_peak" -v d="$ours_peak" \
  'BEGIN { printf "afterwriting / varlune-cli (Fountain->PDF): time x%.1f, peak memory x%.1f\n", (b > 0 ? a / b : 0), c / d }'
