#!/usr/bin/env bash
# Installs what is missing, builds Pressiva and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

build_args=(-DPRESSIVA_WERROR="${PRESSIVA_WERROR:-OFF}")
# PRESSIVA_NO_DEBUG_INFO=1 (CI): the same optimisation without debug information, which
# compiles in about half the time.
if [[ "${PRESSIVA_NO_DEBUG_INFO:-0}" == 1 ]]; then
  build_args+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
fi
# The Windows part (Qt for Windows when it is not cached yet, the cross build, the tests and the
# program under Wine, the installer) runs beside the Linux part: Wine runs one test program at a
# time, and the Linux builds and tests use the other core meanwhile. Its output is kept and shown
# when it ends; the Linux part's comes as it goes.
windows_log=$(mktemp)
windows_pid=
stop_windows_part() {
  if [[ -n $windows_pid ]] && kill -0 "$windows_pid" 2>/dev/null; then
    kill -- "-$windows_pid" 2>/dev/null || true
    wait "$windows_pid" 2>/dev/null || true
  fi
  rm -f "$windows_log"
}
trap stop_windows_part EXIT
if [[ "${PRESSIVA_SKIP_WINDOWS:-0}" != 1 && -x scripts/test-windows.sh ]]; then
  # The packages first: the Windows part needs its compilers and Wine before it starts.
  scripts/setup.sh --packages-only
  step "Windows build and tests: begun beside the Linux ones"
  # A process group of its own, so that a failure of the Linux part stops all of it.
  setsid scripts/test-windows.sh >"$windows_log" 2>&1 &
  windows_pid=$!
fi

step "set-up and build"
scripts/setup.sh test "${build_args[@]}"
step "tests"
scripts/with-xvfb.sh ctest --test-dir build --output-on-failure --timeout 300
# The .deb of that build: its files, the desktop and AppStream validators, lintian, and as root
# an install, start and removal.
step "package checks"
scripts/test-package.sh build

# The whole program in a Wayland session: a virtual machine with Debian's kernel, sway and a
# key recorder (a few minutes in QEMU's emulator, where the machine has no usable KVM).
step "Wayland in a virtual machine"
scripts/test-wayland.sh build

if [[ -n $windows_pid ]]; then
  step "Windows build and tests: waiting for them to end"
  windows_status=0
  wait "$windows_pid" || windows_status=$?
  windows_pid=
  cat "$windows_log"
  if ((windows_status != 0)); then
    echo "== the Windows part failed (status $windows_status)" >&2
    exit 1
  fi
fi
step "all tests passed"
