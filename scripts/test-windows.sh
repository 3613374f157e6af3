#!/usr/bin/env bash
# The Windows part of the tests, from Linux: builds the whole of Pressiva for 64-bit Windows
# with mingw-w64 against Qt for Windows (scripts/build-windows.sh; Qt is built once and cached),
# runs the test programs under Wine, uses the deployed pressiva.exe under Wine as a user would
# (scripts/test-windows-app.sh), and makes the MSI and the zip and installs them under Wine
# (scripts/package-windows.sh, scripts/test-windows-installer.sh). Each part runs on a private
# Xvfb in a throw-away Wine prefix. Among the tests, a process that holds keys is ended with
# TerminateProcess and its guardian (pressiva-guardian.exe) must let go of them.
#   usage: scripts/test-windows.sh [extra ctest arguments...]
# PRESSIVA_WERROR=ON treats compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-windows
step() { echo "== [windows $((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

missing=()
for tool in wine wineserver Xvfb xdpyinfo openbox trayer xdotool xprop xwininfo import bc unzip \
  wixl wixl-heat; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "test-windows: missing ${missing[*]} (scripts/setup.sh installs what is needed)." >&2
  exit 1
fi

step "build (scripts/build-windows.sh)"
scripts/build-windows.sh "$build_dir"

# The window tests show their windows on Wine's desktop, whose screen is the Xvfb's: the size of
# the offscreen screen that they use on Linux.
# Left out under Wine, each for its reason:
#  - startup_tests and display_start_guard_tests: starting without an X11 or Wayland session
#    and the display guard's messages are about Linux desktops; under Wine their programs also
#    did not end within their 30 s.
not_under_wine='^(startup_tests|display_start_guard_tests)$'
step "test programs under Wine (left out: startup_tests and display_start_guard_tests, a Linux desktop's start)"
XVFB_SCREEN=1920x1080x24 not_under_wine=$not_under_wine scripts/with-xvfb.sh bash -c '
  set -Eeuo pipefail
  # Whatever fails here, in a function too (-E), says so instead of ending the step without a
  # word.
  trap '"'"'echo "test-windows: line $LINENO: \"$BASH_COMMAND\" failed (status $?)" >&2'"'"' ERR
  source scripts/lib/wine-desktop.sh
  build_dir=$1
  shift
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-wine.XXXXXX")
  trap "wine_session_stop; rm -rf \"\$prefix\"" EXIT
  wine_prefix_start "$prefix"
  # With no window manager, each window that a test shows costs Wine about two seconds (a
  # window test took 1.9 to 2.5 s, and 0.1 to 0.3 s with openbox running).
  window_manager_start
  if ! cmake/run-with-wine.sh --dll-dir "$PWD/$build_dir/deploy/bin" \
    "$build_dir/tests/keyboard/windows/sendinput_check.exe"; then
    echo "test-windows: Wine on this machine does not let a program inject keys and read them" >&2
    echo "back; the tests of the Win32 keyboard cannot run here." >&2
    exit 1
  fi
  ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -E "$not_under_wine" "$@"
' test-windows "$build_dir" "$@"

step "pressiva.exe under Wine (scripts/test-windows-app.sh)"
XVFB_SCREEN=1366x768x24 scripts/with-xvfb.sh scripts/test-windows-app.sh "$build_dir/deploy" \
  "$build_dir/tests/keyboard/windows/key_recorder.exe" "$build_dir/wine-run"

step "packages (scripts/package-windows.sh)"
packages=$(scripts/package-windows.sh "$build_dir")
echo "$packages"
msi=$(grep '\.msi$' <<<"$packages")
zip=$(grep '\.zip$' <<<"$packages")

step "the MSI and the zip under Wine (scripts/test-windows-installer.sh)"
XVFB_SCREEN=1366x768x24 scripts/with-xvfb.sh scripts/test-windows-installer.sh "$msi" "$zip" \
  "$build_dir/tests/keyboard/windows/key_recorder.exe" "$build_dir/deploy"
step "Windows: all passed"
