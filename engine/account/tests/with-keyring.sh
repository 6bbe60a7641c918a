#!/usr/bin/env bash
# Runs a command with a real Secret Service of its own: a private D-Bus session bus (dbus-run-session) with
# gnome-keyring-daemon on it, its login keyring made and unlocked with a throw-away password, all in a temporary
# home that is removed afterwards. Never touches the caller's keyring.
#
#   with-keyring.sh <command> [arguments...]
#
# Exits 77 (skipped) when dbus-run-session or gnome-keyring-daemon is missing.
set -euo pipefail

for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "[Keyring] $tool not found (install the Debian packages dbus and gnome-keyring)" >&2
    exit 77
  fi
done

KEYRING_HOME="$(mktemp -d /tmp/varlune-keyring.XXXXXX)"
trap 'rm -rf "$KEYRING_HOME"' EXIT
mkdir -m 700 "$KEYRING_HOME/run"

HOME="$KEYRING_HOME" XDG_DATA_HOME="$KEYRING_HOME/data" XDG_RUNTIME_DIR="$KEYRING_HOME/run" \
  dbus-run-session -- bash -c '
    set -euo pipefail
    # The daemon creates the login keyring with this password and unlocks it; it leaves itself running on the bus.
    printf "%s" "$(head -c 16 /dev/urandom | od -An -tx1 | tr -d " \n")" |
      gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' with-keyring "$@"
