#!/usr/bin/env bash
# Installs what is missing, builds Pressiva and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

PRESSIVA_SKIP_WINDOWS=1 scripts/setup.sh dev
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: start Pressiva from a desktop session (X11)." >&2
  exit 1
fi
exec build/src/app/pressiva
