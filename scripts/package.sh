#!/usr/bin/env bash
# Builds Pressiva in Release into build-release/ and packs it as a Debian package, left in
# dist/ as pressiva_<version>_<arch>.deb.   usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's hardening flags (fortified libc calls, stack protector, read-only relocations bound
# at start-up), as a package built by dpkg-buildpackage would have them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { command -v dpkg-buildflags >/dev/null && dpkg-buildflags --get "$1" || true; }
PRESSIVA_SKIP_WINDOWS=1 scripts/setup.sh release \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"

mkdir -p dist
staging=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-package.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cpack --config build-release/CPackConfig.cmake -G DEB -B "$staging" >/dev/null
for deb in "$staging"/*.deb; do
  mv -f "$deb" dist/
  echo "dist/$(basename "$deb")"
done
