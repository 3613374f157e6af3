#!/usr/bin/env bash
# Builds Pressiva in Release into build-release/ and packs it as a Debian package, left in
# dist/ as pressiva_<version>_<arch>.deb.   usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

PRESSIVA_SKIP_WINDOWS=1 scripts/setup.sh build-release -DCMAKE_BUILD_TYPE=Release \
  -DPRESSIVA_TESTS=OFF -DPRESSIVA_BENCH=OFF -DPRESSIVA_FUZZ=OFF

mkdir -p dist
staging=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-package.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cpack --config build-release/CPackConfig.cmake -G DEB -B "$staging" >/dev/null
for deb in "$staging"/*.deb; do
  mv -f "$deb" dist/
  echo "dist/$(basename "$deb")"
done
