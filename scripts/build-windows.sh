#!/usr/bin/env bash
# Cross-compiles the whole of Pressiva for 64-bit Windows with mingw-w64 against Qt for Windows
# (scripts/build-qt-windows.sh, built once and cached), with the test programs, and installs
# pressiva.exe with everything it loads into <build-dir>/deploy: the folder runs as it is on a
# Windows machine (or under Wine), and the packages are made from it.
#   usage: scripts/build-windows.sh [build-dir]      (default build-windows)
# PRESSIVA_WERROR=ON treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
gtest_source=/usr/src/googletest

missing=()
for tool in x86_64-w64-mingw32-g++-posix cmake ninja; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -d $gtest_source ]] || missing+=("$gtest_source")
if ((${#missing[@]})); then
  echo "build-windows: missing ${missing[*]} (scripts/setup.sh installs what is needed)." >&2
  exit 1
fi

PRESSIVA_QT_WINDOWS=$(scripts/build-qt-windows.sh | tail -1)
export PRESSIVA_QT_WINDOWS

start=$SECONDS
mkdir -p "$build_dir"
configure_log=$build_dir/configure-output.log
cmake --preset mingw -B "$build_dir" \
  -DPRESSIVA_WERROR="${PRESSIVA_WERROR:-OFF}" >"$configure_log" 2>&1 ||
  { cat "$configure_log" >&2; exit 1; }
cmake --build "$build_dir" --parallel "$(nproc)"

deploy=$build_dir/deploy
rm -rf "$deploy"
cmake --install "$build_dir" --prefix "$deploy" --strip >/dev/null
echo "build-windows: built and deployed into $deploy in $((SECONDS - start)) s" \
  "($(du -sh "$deploy" | cut -f1))"
