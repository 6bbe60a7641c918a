#!/usr/bin/env bash
# Runs a command with a throw-away mailbox folder for the cloud stand-in: sign-ups then wait for their confirmation
# link, and the stand-in writes its emails there (VARLUNE_TEST_MAIL_DIR tells the tests where).
#
#   with-mailbox.sh <command> [arguments...]
set -euo pipefail
MAILBOX="$(mktemp -d /tmp/varlune-mail.XXXXXX)"
trap 'rm -rf "$MAILBOX"' EXIT
export VARLUNE_TEST_MAIL_DIR="$MAILBOX"
export VARLUNE_CLOUD_STANDIN_ARGS="${VARLUNE_CLOUD_STANDIN_ARGS:-} --confirm-email on --mail-dir $MAILBOX"
"$@"
