#!/usr/bin/env bash
# Installs what is missing, builds Pressiva and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build -DPRESSIVA_WERROR="${PRESSIVA_WERROR:-OFF}"
scripts/with-xvfb.sh ctest --test-dir build --output-on-failure --timeout 300

if [[ "${PRESSIVA_SKIP_WINDOWS:-0}" != 1 && -x scripts/test-windows.sh ]]; then
  scripts/test-windows.sh
fi
