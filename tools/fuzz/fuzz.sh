#!/usr/bin/env bash
# Builds and runs the engine's libFuzzer harnesses (engine/fuzz) in a clang build folder of their own.
#
#   fuzz.sh build               configure and build the harnesses only
#   fuzz.sh ci                  build, replay every regression input, fuzz each harness for a short time (CTest)
#   fuzz.sh long [SECONDS]      build and fuzz each harness for SECONDS (default 600; half with small inputs, half
#                               with large ones), one after the other, and print the executions and findings
#   fuzz.sh replay NAME BINARY FOLDER            (used by CTest) run a harness once on each input of FOLDER
#   fuzz.sh run NAME BINARY CORPUS_ROOT SECONDS [MAX_LEN]  (used by CTest and long) fuzz one harness with inputs
#                               of up to MAX_LEN bytes (default 2 MiB)
#
# Corpora, generated seeds and findings live under the build folder (VARLUNE_FUZZ_BUILD_DIR, default build-fuzz).
# Every finding is a file "crash-*", "leak-*", "timeout-*" or "oom-*" under <corpus root>/findings/<harness>/: shrink it
# (BINARY -minimize_crash=1 FILE), fix the fault and keep it in engine/fuzz/regressions/<harness>/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${VARLUNE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
HARNESSES=(fountain_fuzzer fdx_fuzzer stored_document_fuzzer title_page_fuzzer content_decoder_fuzzer backup_reader_fuzzer)
SCREENPLAYS="${VARLUNE_SCREENPLAYS_DIR:-/work/shared/fixtures/screenplays}"

# The project's own files each harness starts from, besides the generated seeds.
project_seeds() {
  case "$1" in
    fountain_fuzzer) echo "$ROOT/engine/interchange/fountain/testdata" ;;
    fdx_fuzzer) echo "$ROOT/engine/interchange/fdx/testdata" ;;
    content_decoder_fuzzer) echo "$ROOT/engine/store/testdata/lz-string-fixtures" ;;
  esac
  if [ -d "$ROOT/engine/fuzz/regressions/$1" ]; then echo "$ROOT/engine/fuzz/regressions/$1"; fi
}

# Real scripts by other people, read where they lie (never copied into the project); skipped when absent.
screenplay_seeds() {
  local name="$1" corpus_root="$2" pattern
  case "$name" in
    fountain_fuzzer) pattern='*.fountain' ;;
    fdx_fuzzer) pattern='*.fdx' ;;
    *) return 0 ;;
  esac
  [ -d "$SCREENPLAYS" ] || return 0
  local folder="$corpus_root/screenplays/$name"
  rm -rf "$folder"
  mkdir -p "$folder"
  find "$SCREENPLAYS" -name "$pattern" -exec ln -s {} "$folder/" \;
  echo "$folder"
}

build() {
  echo "[Fuzz] building the harnesses in $BUILD_DIR"
  CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVARLUNE_BUILD_FUZZERS=ON -DVARLUNE_BUILD_TESTS=OFF -DVARLUNE_BUILD_BENCHMARKS=OFF -DVARLUNE_BUILD_HOST=OFF \
    $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${HARNESSES[@]}"
}

replay() {
  local name="$1" binary="$2" folder="$3"
  shopt -s nullglob
  local inputs=("$folder"/*)
  if [ "${#inputs[@]}" -eq 0 ]; then
    echo "[Fuzz] $name: no regression inputs in $folder"
    return 0
  fi
  "$binary" -rss_limit_mb=4096 "${inputs[@]}"
}

run() {
  local name="$1" binary="$2" corpus_root="$3" seconds="$4" max_len="${5:-2097152}"
  local corpus="$corpus_root/corpus/$name" generated="$corpus_root/generated"
  local findings="$corpus_root/findings/$name"
  mkdir -p "$corpus" "$findings"
  [ -d "$generated/$name" ] || python3 "$ROOT/tools/fuzz/generate_seeds.py" "$generated"
  local seeds=()
  while read -r folder; do seeds+=("$folder"); done < <(project_seeds "$name"; screenplay_seeds "$name" "$corpus_root")
  seeds+=("$generated/$name")
  # Large inputs on purpose: deep and long structures are where readers break. Memory and time per input are
  # bounded so that a quadratic path shows up as a finding instead of a stall (a 2 MiB script takes some seconds
  # under both sanitizers on a busy machine; a quadratic one takes far longer than the limit).
  local log="$corpus_root/$name.log" status=0
  "$binary" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=120 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|property broken)' \
    "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "[Fuzz] $name FOUND A FAULT (see $corpus_root/$name.log and $findings)"
    return 1
  fi
  echo "[Fuzz] $name: no finding in ${seconds}s"
}

command="${1:-ci}"
case "$command" in
  build) build ;;
  replay) shift; replay "$@" ;;
  run) shift; run "$@" ;;
  ci)
    build
    (cd "$BUILD_DIR" && ctest --output-on-failure -L fuzz)
    ;;
  long)
    # Half the time on inputs of up to 64 KiB, where thousands of runs explore the readers' paths, half on inputs
    # of up to 2 MiB, where deep and long structures break them (each run then takes seconds).
    seconds="${2:-600}"
    build
    status=0
    for name in "${HARNESSES[@]}"; do
      replay "$name" "$BUILD_DIR/engine/fuzz/$name" "$ROOT/engine/fuzz/regressions/$name" || status=1
      echo "[Fuzz] $name: inputs up to 64 KiB for $((seconds / 2)) s"
      run "$name" "$BUILD_DIR/engine/fuzz/$name" "$BUILD_DIR/fuzz-corpus" "$((seconds / 2))" 65536 || status=1
      echo "[Fuzz] $name: inputs up to 2 MiB for $((seconds - seconds / 2)) s"
      run "$name" "$BUILD_DIR/engine/fuzz/$name" "$BUILD_DIR/fuzz-corpus" "$((seconds - seconds / 2))" || status=1
    done
    exit "$status"
    ;;
  *) echo "usage: fuzz.sh ci | long [SECONDS] | replay ... | run ..." >&2; exit 2 ;;
esac
