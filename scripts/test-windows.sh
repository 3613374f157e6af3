#!/usr/bin/env bash
# Cross-compiles the keyboard and engine layers, the Win32 keyboard, the guardian
# (pressiva-guardian.exe) and their tests for Windows with mingw-w64 into build-mingw/, and runs
# the tests under Wine on a private Xvfb, in a throw-away Wine prefix; among them, a process
# that holds keys is ended with TerminateProcess and its guardian must let go of them.
#   usage: scripts/test-windows.sh [extra ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-mingw
gtest_source=/usr/src/googletest

missing=()
for tool in x86_64-w64-mingw32-g++-posix wine wineserver Xvfb cmake ninja; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -d $gtest_source ]] || missing+=("$gtest_source")
if ((${#missing[@]})); then
  echo "test-windows: missing ${missing[*]}." >&2
  echo "  Install them with: sudo apt-get install -y g++-mingw-w64-x86-64 wine64 wine googletest xvfb" >&2
  exit 1
fi

# PRESSIVA_NO_DEBUG_INFO=1 (CI): the same optimisation without debug information.
flags=()
if [[ "${PRESSIVA_NO_DEBUG_INFO:-0}" == 1 ]]; then
  flags+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
fi
# Tests are listed at ctest time (PRE_TEST), when Wine and its display are up, not at build time.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
  -DPRESSIVA_WITH_QT=OFF -DPRESSIVA_BENCH=OFF -DPRESSIVA_FUZZ=OFF \
  -DPRESSIVA_GTEST_SOURCE_DIR="$gtest_source" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
  -DPRESSIVA_WERROR="${PRESSIVA_WERROR:-OFF}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix"
}
trap cleanup EXIT

export WINEPREFIX="$wine_prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the tests need neither .NET nor HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Wine's user32 (SendInput, GetAsyncKeyState, keyboard hooks) needs an X display.
scripts/with-xvfb.sh bash -c '
  set -euo pipefail
  build_dir=$1
  shift
  echo "== Wine prefix (wineboot)"
  wineboot -i >/dev/null 2>&1
  # One wineserver for the whole run (the one of wineboot ends by itself first), so that each
  # test program starts in a fraction of a second instead of starting Wine'"'"'s services anew.
  wineserver -w
  wineserver -p
  echo "== SendInput and GetAsyncKeyState under Wine"
  if ! wine "$build_dir/tests/windows/sendinput_check.exe"; then
    echo "test-windows: Wine on this machine does not let a program inject keys and read them" >&2
    echo "back; the tests of the Win32 keyboard cannot run here." >&2
    exit 1
  fi
  echo "== tests under Wine"
  status=0
  ctest --test-dir "$build_dir" --output-on-failure --timeout 120 "$@" || status=$?
  wineserver -k || true
  exit "$status"
' test-windows "$build_dir" "$@"
