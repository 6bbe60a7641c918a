#!/usr/bin/env bash
# Installs Varlune's launcher for the current user: a .desktop entry that starts the built window (and opens the
# program's own links, those of the account's emails), and the
# application icon in every size the interface's build draws. Only the user's own folders are written (no root):
# ${XDG_DATA_HOME:-~/.local/share}/applications and .../icons/hicolor. Safe to run again.
#
# usage: desktop-entry.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="$(cd "${1:-${VARLUNE_BUILD_DIR:-$ROOT/build}}" && pwd)"
DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
CONFIG="$ROOT/engine/config/configuration.json"

# The identifier names the entry, the icon and the window's class (the program sets it as its name).
APP_ID="$(sed -n 's/^ *"APP_IDENTIFIER": *"\([^"]*\)".*/\1/p' "$CONFIG")"
APP_NAME="$(sed -n 's/^ *"APP_NAME": *"\([^"]*\)".*/\1/p' "$CONFIG")"
# The scheme of the links that come back into the program (the account's email links): "varlune" of "varlune://app".
LINK_SCHEME="$(sed -n 's/^ *"DESKTOP_LINK_ORIGIN": *"\([^":]*\):.*/\1/p' "$CONFIG")"
BINARY="$BUILD_DIR/host/varlune"
if [ -z "$APP_ID" ] || [ ! -x "$BINARY" ]; then
  echo "[Setup] no desktop window was built; skipping the launcher"
  exit 0
fi

installed_icon=false
for icon in "$ROOT"/interface/dist/icon-*x*.png; do
  [ -f "$icon" ] || continue
  size="$(basename "$icon" .png)"
  size="${size#icon-}"
  mkdir -p "$DATA_HOME/icons/hicolor/$size/apps"
  cp "$icon" "$DATA_HOME/icons/hicolor/$size/apps/$APP_ID.png"
  installed_icon=true
done

mkdir -p "$DATA_HOME/applications"
entry="$DATA_HOME/applications/$APP_ID.desktop"
# Exec takes the path quoted, as the desktop entry format asks for paths with spaces.
cat > "$entry.tmp" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.5
Name=$APP_NAME
GenericName=Screenwriting
Comment=Write screenplays
Exec="$BINARY" %u
Icon=$APP_ID
Terminal=false
Categories=Office;TextEditor;
StartupNotify=true
StartupWMClass=$APP_ID
MimeType=x-scheme-handler/$LINK_SCHEME;
ENTRY
mv "$entry.tmp" "$entry"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$DATA_HOME/applications" 2>/dev/null || true
fi
# The program opens the links of its scheme (a start with a link hands it to the window already open).
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default "$APP_ID.desktop" "x-scheme-handler/$LINK_SCHEME" 2>/dev/null || true
fi
if $installed_icon && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q -t "$DATA_HOME/icons/hicolor" 2>/dev/null || true
fi
echo "[Setup] launcher installed: $entry"
