#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Safe to run again: apt and npm skip what is present.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

mapfile -t PACKAGES < <(sed -e 's/#.*//' -e '/^\s*$/d' "$ROOT/tools/setup/debian-packages.txt")
MISSING=()
for package in "${PACKAGES[@]}"; do
  # Node may come from outside Debian (a newer build already on the machine); keep it when present.
  if [ "$package" = nodejs ] || [ "$package" = npm ]; then
    command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && continue
  fi
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || MISSING+=("$package")
done
if [ "${#MISSING[@]}" -gt 0 ]; then
  echo "[Setup] installing Debian packages: ${MISSING[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=300 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${MISSING[@]}"
fi

if [ -f "$ROOT/interface/package-lock.json" ]; then
  echo "[Setup] installing npm packages of the interface"
  (cd "$ROOT/interface" && npm ci --no-audit --no-fund --loglevel=error)
fi
for dir in "$ROOT"/cloud/functions/*/ "$ROOT"/tests/*/ "$ROOT"/engine/store/testdata/lz-string-fixtures/; do
  if [ -f "$dir/package-lock.json" ]; then
    echo "[Setup] installing npm packages of ${dir#$ROOT/}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
