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

if [[ "${PRESSIVA_SKIP_WINDOWS:-0}" != 1 && -x scripts/test-windows.sh ]]; then
  step "Windows build and tests"
  scripts/test-windows.sh
fi
step "all tests passed"
