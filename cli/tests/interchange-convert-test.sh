#!/usr/bin/env bash
# varlune-cli convert and pages on real scripts by other writers: each Fountain and Final Draft file converts to every
# format and back, the PDF is read back by poppler, and refused inputs fail with their message and no output file.
# Usage: interchange-convert-test.sh PATH/TO/varlune-cli PATH/TO/shared/fixtures/screenplays
# Exits 77 (skipped) when the screenplays folder is absent.
set -u
cli="$1"
screenplays="$2"
if [ ! -d "$screenplays" ]; then
  echo "SKIP: the screenplays folder $screenplays is absent"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }
convert() { "$cli" convert "$@" 2>"$work/stderr"; }

cat >"$work/title.json" <<'JSON'
{"title": "Test Title", "author": "A. Writer", "writtenBy": "Written by", "contactInfo": "line one\nline two"}
JSON

for name in vikings gumshoe mostly-genius; do
  dir="$screenplays/$name"
  out="$work/$name"
  mkdir -p "$out"
  ok=1
  for target in fdx pdf json fountain; do
    convert "$dir/$name.fountain" "$out/from-fountain.$target" || { ok=0; fail "$name.fountain -> .$target: $(cat "$work/stderr")"; }
  done
  for target in fountain pdf json fdx; do
    convert "$dir/$name.fdx" "$out/from-fdx.$target" || { ok=0; fail "$name.fdx -> .$target: $(cat "$work/stderr")"; }
  done
  [ "$ok" -eq 1 ] && pass

  # Back again: the written files read back to the same stored document.
  convert "$out/from-fdx.fountain" "$out/back-fountain.json" && convert "$out/from-fdx.fdx" "$out/back-fdx.json" \
    && convert "$out/from-fountain.json" "$out/again.fountain" || fail "$name: reading back failed: $(cat "$work/stderr")"
  # Final Draft keeps every type but the subheading (written as General, read as action), and the writer does not
  # write dual dialogue yet: the document comes back whole, or, for a script with act markers or dual dialogue,
  # after one trip.
  if grep -q -e '"scriptType":"subheading"' -e '--dual-dialogue' "$out/from-fdx.json"; then
    convert "$out/back-fdx.json" "$out/again.fdx" && convert "$out/again.fdx" "$out/again-fdx.json"
    reference="$out/again-fdx.json"
  else
    reference="$out/from-fdx.json"
  fi
  if cmp -s "$reference" "$out/back-fdx.json"; then pass; else fail "$name: FDX -> FDX changed the document"; fi
  # The title block goes to the title page, which the stored document does not hold: the script text after it
  # comes back the same (line by line).
  script_text() { awk 'NR == 1 && !/^Title:/ { body = 1 } body { print } !body && /^$/ { body = 1 }' "$1"; }
  if cmp -s <(script_text "$out/from-fountain.fountain") <(script_text "$out/again.fountain"); then pass
  else fail "$name: Fountain -> JSON -> Fountain changed the text"; fi
  # A stored document to every format.
  for target in fountain fdx pdf; do
    convert "$out/from-fdx.json" "$out/from-json.$target" --title-page "$work/title.json" || fail "$name.json -> .$target: $(cat "$work/stderr")"
  done
  grep -q "^Title: Test Title$" "$out/from-json.fountain" && grep -q "<Type>Contact</Type>" "$out/from-json.fdx" && pass \
    || fail "$name: the title page is missing from the written files"

  # The PDF: page count as `pages` reports it (plus the title page when there is one), JetBrains Mono embedded.
  pages="$("$cli" pages "$dir/$name.fdx")"
  pdf_pages="$(pdfinfo "$out/from-fdx.pdf" | awk '/^Pages:/ {print $2}')"
  titled_pages="$(pdfinfo "$out/from-json.pdf" | awk '/^Pages:/ {print $2}')"
  if [ "$pages" = "$pdf_pages" ] && [ "$titled_pages" = "$((pages + 1))" ]; then pass; else
    fail "$name: pages says $pages, the PDF has $pdf_pages, with title page $titled_pages"
  fi
  if pdffonts "$out/from-fdx.pdf" | grep -Eq '^[A-Z]{6}\+JetBrainsMono-Regular .* yes'; then pass; else fail "$name: font not embedded"; fi
  if pdftotext -layout "$out/from-json.pdf" - | grep -q "TEST TITLE"; then pass; else fail "$name: no title on the title page"; fi
  final_draft="$(python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(max(p['number'] for p in d['pages']) - d['scope']['body_start_page'] + 1)" "$dir/final-draft-page-breaks.json")"
  echo "[ page count ] $name: ours $pages (from Fountain: $("$cli" pages "$dir/$name.fountain")), Final Draft $final_draft"
done

expect_failure() {  # description, expected message, convert arguments...
  local description="$1" message="$2"
  shift 2
  local before
  before="$(ls -A "$work/refused" | sort)"
  "$cli" convert "$@" 2>"$work/stderr" >/dev/null
  local status=$?
  if [ "$status" -ne 1 ]; then fail "$description: exit status $status, expected 1"; return; fi
  if [ "$(wc -l <"$work/stderr")" -ne 1 ]; then fail "$description: not one line on standard error: $(cat "$work/stderr")"; return; fi
  if ! grep -qF -- "$message" "$work/stderr"; then fail "$description: message $(cat "$work/stderr")"; return; fi
  if [ "$(ls -A "$work/refused" | sort)" != "$before" ]; then fail "$description: an output file was left behind"; return; fi
  pass
}
mkdir -p "$work/refused" "$work/inputs"
truncate -s 10485761 "$work/inputs/huge.fdx"
expect_failure "an FDX file one byte over the cap" "File too large (10.00MB). Maximum size is 10MB." \
  "$work/inputs/huge.fdx" "$work/refused/out.fountain"
printf '<FinalDraft><Content><Paragraph Type="Action"><Text>x</Paragraph>' >"$work/inputs/broken.fdx"
expect_failure "a malformed FDX file" "XML parsing error: " "$work/inputs/broken.fdx" "$work/refused/out.pdf"
printf '<FinalDraft><Content><Paragraph Type="Action"><Text> </Text></Paragraph></Content></FinalDraft>' >"$work/inputs/empty.fdx"
expect_failure "an FDX file without text" "No valid content found in FDX file" "$work/inputs/empty.fdx" "$work/refused/out.pdf"
printf '' >"$work/inputs/empty.fountain"
expect_failure "a script with nothing to print" "No content to export" "$work/inputs/empty.fountain" "$work/refused/out.pdf"
printf '{"title": 5}' >"$work/inputs/title.json"
expect_failure "a title page that is not one" "Title page field 'title' must be a string" \
  "$screenplays/gumshoe/gumshoe.fountain" "$work/refused/out.pdf" --title-page "$work/inputs/title.json"
expect_failure "a PDF as input" "unsupported file type" "$work/refused/../inputs/empty.fountain.pdf" "$work/refused/out.fdx"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
