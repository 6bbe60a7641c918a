#!/usr/bin/env bash
# varlune-cli convert on the shared stored documents: every valid one comes out byte for byte as it went in; every
# invalid one fails with exit status 1, exactly one line on standard error, and no output file (nor a leftover
# temporary file); an existing output file survives a failed conversion untouched.
# Usage: convert-test.sh PATH/TO/varlune-cli PATH/TO/tests/fixtures/documents
set -u
cli="$1"
fixtures="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

for input in "$fixtures"/*.json; do
  name="$(basename "$input")"
  if "$cli" convert "$input" "$work/$name" 2>"$work/stderr" && cmp -s "$input" "$work/$name"; then
    pass
  else
    fail "$name does not round-trip: $(cat "$work/stderr")"
  fi
done

# Converting twice over the same output replaces it whole.
if "$cli" convert "$fixtures/every-node.json" "$work/again.json" && "$cli" convert "$fixtures/comments.json" "$work/again.json" \
  && cmp -s "$fixtures/comments.json" "$work/again.json"; then pass; else fail "a second conversion did not replace the output"; fi

expect_failure() {  # description, input, output
  local description="$1" input="$2" output="$3"
  local folder
  folder="$(dirname "$output")"
  local before
  before="$(ls -A "$folder" | sort)"
  "$cli" convert "$input" "$output" 2>"$work/stderr" >/dev/null
  local status=$?
  local lines
  lines="$(wc -l <"$work/stderr")"
  if [ "$status" -ne 1 ]; then fail "$description: exit status $status, expected 1"; return; fi
  if [ "$lines" -ne 1 ]; then fail "$description: $lines lines on standard error, expected 1"; return; fi
  if [ "$(ls -A "$folder" | sort)" != "$before" ]; then fail "$description: the output folder changed"; return; fi
  pass
}

mkdir -p "$work/out"
for input in "$fixtures"/invalid/*.json; do
  expect_failure "invalid/$(basename "$input")" "$input" "$work/out/result.json"
done
expect_failure "missing input" "$work/no-such-file.json" "$work/out/result.json"
expect_failure "unsupported input type" "$fixtures/README.md" "$work/out/result.json"
expect_failure "unsupported output type" "$fixtures/every-node.json" "$work/out/result.docx"

# A failed conversion leaves an existing output file as it was.
cp "$fixtures/comments.json" "$work/out/keep.json"
expect_failure "invalid input over an existing output" "$fixtures/invalid/unknown-node-type.json" "$work/out/keep.json"
if cmp -s "$fixtures/comments.json" "$work/out/keep.json"; then pass; else fail "the existing output was changed"; fi

if grep -q "unknown node type \"image\"" <("$cli" convert "$fixtures/invalid/unknown-node-type.json" "$work/out/x.json" 2>&1); then
  pass
else
  fail "the message does not name the unknown node type"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
