#!/usr/bin/env bash
# Installs what is missing, builds Pressiva and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build -DPRESSIVA_WERROR="${PRESSIVA_WERROR:-OFF}"
scripts/with-xvfb.sh ctest --test-dir build --output-on-failure --timeout 300
# The .deb of that build: its files, the desktop and AppStream validators, lintian, and as root
# an install, start and removal.
scripts/test-package.sh build

if [[ "${PRESSIVA_SKIP_WINDOWS:-0}" != 1 && -x scripts/test-windows.sh ]]; then
  scripts/test-windows.sh
fi
