#!/usr/bin/env bash
# Installs everything, builds, and starts Varlune: the desktop window when a display is there, otherwise the same
# interface served to a browser on loopback.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VARLUNE_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/tools/setup/setup.sh"
bash "$ROOT/tools/build.sh"
bash "$ROOT/tools/setup/desktop-entry.sh" "$BUILD_DIR"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD_DIR/host/varlune" ]; then
  exec "$BUILD_DIR/host/varlune"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: serving the interface on loopback instead; open the address below in a browser."
fi
exec "$BUILD_DIR/cli/varlune-cli" serve "$@"
