#!/usr/bin/env bash
# Makes the Windows packages of a cross build (scripts/build-windows.sh) in dist/: the MSI
# installer, built with wixl (msitools) from packaging/windows/pressiva-wixl.wxs.in and the
# deployed folder, and the portable zip, built with CPack.
#   usage: scripts/package-windows.sh [build-dir]      (default build-windows)
# Prints the paths of the two packages.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
deploy=$build_dir/deploy

for tool in wixl wixl-heat cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "package-windows: $tool is missing (scripts/setup.sh installs what is needed)." >&2
    exit 1
  fi
done
if [[ ! -f $deploy/bin/pressiva.exe || ! -f $build_dir/pressiva-wixl.wxs ]]; then
  echo "package-windows: no deployed build in $build_dir (run scripts/build-windows.sh)." >&2
  exit 1
fi

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
name=pressiva-$version-win64
mkdir -p dist
work=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-windows-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every file of the deployed bin folder, as components under the installer's BINDIR.
(cd "$deploy/bin" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
  wixl-heat -p "" --component-group CG.pressiva --var var.BinDir --directory-ref BINDIR \
    --win64 >"$work/files.wxs"
wixl --arch x64 -D Win64=yes -D BinDir="$deploy/bin" -D Icon=assets/icon.ico -o "dist/$name.msi" \
  "$build_dir/pressiva-wixl.wxs" "$work/files.wxs"
echo "dist/$name.msi"

cpack --config "$build_dir/CPackConfig.cmake" -G ZIP -B "$work/zip" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; exit 1; }
mv -f "$work/zip/$name.zip" dist/
echo "dist/$name.zip"
