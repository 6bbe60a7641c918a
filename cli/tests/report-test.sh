#!/usr/bin/env bash
# varlune-cli report: one JSON object with scenes, outline entries, characters, locations and statistics for a stored
# document (and for a Fountain screenplay when the build reads Fountain); a clean failure for what it cannot read.
# Usage: report-test.sh VARLUNE_CLI DOCUMENTS_DIR SCREENPLAYS_DIR
set -u
cli="$1"
documents="$2"
screenplays="$3"
if ! command -v node > /dev/null; then
  echo "SKIP: node is needed to read the report's JSON"
  exit 77
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Checks a report with a JavaScript expression over `r`; prints the expression when it does not hold.
check() {
  local report="$1" expression="$2"
  node -e "const r = JSON.parse(require('fs').readFileSync(0, 'utf8')); if (!($expression)) process.exit(1);" \
    <<< "$report" || fail "$expression"
}

report=$("$cli" report "$documents/every-node.json" 2> /dev/null) || fail "report on every-node.json exited with $?"
check "$report" "['scenes','outlines','characters','locations','statistics'].every(k => k in r)"
check "$report" "r.scenes.length === 2 && r.scenes.map(s => s.number).join() === '1,2'"  # the empty heading opens none
check "$report" "r.scenes.every(s => /^scene-[0-9a-f]{8}-[0-9a-f]{3}$/.test(s.id))"
check "$report" "r.outlines.length === 3"
check "$report" "r.statistics.totalScenes === r.scenes.length && r.statistics.totalWords > 0"
again=$("$cli" report "$documents/every-node.json" 2> /dev/null)
[ "$report" = "$again" ] || fail "two reports of the same file differ"
other=$("$cli" report "$documents/every-node.json" --script-id script-other 2> /dev/null)
check "$other" "r.scriptId === 'script-other'"

# What it cannot read: one line on standard error, status 1.
bad=$(mktemp --suffix=.txt)
echo "hello" > "$bad"
"$cli" report "$bad" > /dev/null 2> /tmp/report-test-error.$$
[ $? -eq 1 ] || fail "an unsupported file type did not exit with 1"
[ "$(wc -l < /tmp/report-test-error.$$)" -eq 1 ] || fail "the failure is not one line"
rm -f "$bad" /tmp/report-test-error.$$
"$cli" report "$documents/invalid/../does-not-exist.json" > /dev/null 2>&1 && fail "a missing file was reported"
"$cli" report > /dev/null 2>&1; [ $? -eq 2 ] || fail "no argument did not print the usage"

# A real screenplay, when this build reads Fountain.
fountain="$screenplays/brick-and-steel/brick-and-steel.fountain"
if [ -f "$fountain" ] && real=$("$cli" report "$fountain" 2> /dev/null); then
  check "$real" "r.scenes.length === 8"
  check "$real" "['STEEL','BRICK','JACK','DAN'].every(n => r.characters.some(c => c.name === n))"
  check "$real" "r.statistics.dialogueWords > 0 && r.statistics.actionWords > 0"
fi

[ "$failures" -eq 0 ] && echo "report: all checks passed"
exit $((failures > 0))
