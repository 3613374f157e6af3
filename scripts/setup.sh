#!/usr/bin/env bash
# Installs what Pressiva needs to build and test on Debian 12 / Ubuntu, then configures and
# builds it with one of the presets of CMakePresets.json (dev: build/, the default).
#   usage: scripts/setup.sh [preset] [extra cmake arguments...]
#          scripts/setup.sh --packages-only      installs what is missing, builds nothing
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  ccache # rebuilds of unchanged sources, in other build folders and clones too
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev libxtst-dev libxi-dev nlohmann-json3-dev
  libevdev-dev libxkbcommon-dev libfontconfig-dev xkb-data
  libxdamage-dev # the start-up bench only
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils
  fonts-noto-color-emoji fonts-dejavu-core
  unicode-data # read by scripts/generate_case_tables.py only
  python3-fonttools python3-pil # run by assets/make_symbol_font.py only
  # Packing and checking the .deb: dpkg-shlibdeps, the desktop and AppStream validators, lintian.
  dpkg-dev desktop-file-utils appstream lintian
)
# The Wayland test machine (scripts/test-wayland.sh): QEMU, Debian's kernel, the compositor,
# Qt's Wayland plugin for the key recorder and what the machine runs.
packages+=(qemu-system-x86 linux-image-amd64 busybox cpio kmod xz-utils udev seatd sway
           qt6-wayland python3-evdev)
# The Windows build and its tests under Wine (scripts/test-windows.sh): mingw-w64 with POSIX
# threads; Qt for Windows built from Debian's qt6-base source (dpkg-dev, perl, the host's Qt
# tools); Wine with a window manager, a system tray and the X tools that drive and photograph
# it; wixl for the MSI, unzip for the zip.
if [[ "${PRESSIVA_SKIP_WINDOWS:-0}" != 1 ]]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest perl
    qt6-base-dev-tools wine64 wine openbox trayer xdotool imagemagick bc unzip wixl)
fi
# The fuzzers, the sanitizer runs and the layout and clang-tidy checks of CI.
if [[ "${PRESSIVA_WITH_CLANG:-0}" == 1 ]]; then
  packages+=(clang libclang-rt-14-dev clang-format clang-tidy)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # The kernel image is only booted by the test machine: no initramfs for it here (in a
    # container its hooks cannot run).
    export INITRD=No
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run this once, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

[[ ${1:-} == --packages-only ]] && exit 0
preset=${1:-dev}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
