#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows from Debian's qt6-base source package with mingw-w64, shared,
# with only what Pressiva uses (Core, Gui, Widgets, Network, Test, the Windows platform plugin
# and styles), and keeps it in a cache folder outside the checkout, so that every later build
# of the project (and CI's fresh clone on the same machine) reuses it.
#
#   usage: scripts/build-qt-windows.sh          prints the installed Qt's folder on the last line
#
# The cache entry is named by Qt's version and a hash of the source package version, the
# configure options, the patches in scripts/qt-patches and the toolchain, so that changing any
# of them builds a new entry. Cache folder: $PRESSIVA_CACHE_DIR, else ~/.cache/pressiva.
# About 45 minutes of CPU time (25 to 85 minutes on two cores, depending on other load).
set -euo pipefail
cd "$(dirname "$0")/.."
project_dir=$PWD

cache_dir=${PRESSIVA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pressiva}
triplet=x86_64-w64-mingw32

log() { printf '== qt-windows [%s] %s\n' "$(date +%T)" "$*" >&2; }

# Qt's own tools (moc, rcc, uic, syncqt) come from the host's Qt of the same version.
host_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [[ -z $host_qt_version ]]; then
  echo "build-qt-windows: qt6-base-dev is not installed (scripts/setup.sh installs it)." >&2
  exit 1
fi
qt_version=${host_qt_version%%+*}

# No OpenGL, D-Bus, SQL, printing, Vulkan, XML, Concurrent, JPEG/GIF, FreeType (Windows draws
# text with GDI/DirectWrite), OpenSSL (Schannel serves) or tablets (the +dfsg source has no
# wintab.h). Direct2D off: mingw-w64 lacks parts of its headers.
configure_options=(
  -release -shared -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests -no-pkg-config
  -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -no-freetype -no-feature-jpeg -no-feature-gif
  -no-opengl -no-dbus -no-feature-vulkan -no-feature-sql -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml -no-feature-tabletevent -no-feature-direct2d
  -no-feature-androiddeployqt -no-openssl
)

toolchain_text() {
  cat <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No build folder's path inside the DLLs: source and build paths are mapped to fixed names.
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=@SOURCE_DIR@=/qt6-base -ffile-prefix-map=@BUILD_DIR@=/qt6-build")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
TOOLCHAIN
}

key=$(
  {
    echo "$host_qt_version"
    printf '%s\n' "${configure_options[@]}"
    toolchain_text
    cat scripts/qt-patches/*.diff
  } | sha256sum | cut -c1-12
)
prefix=$cache_dir/qt6-mingw-$qt_version-$key

# One build of an entry at a time: a second call (CI starts one early in the background and
# the Windows build asks again later) waits for the first and then finds the entry cached.
mkdir -p "$cache_dir"
exec {lock_fd}>"$cache_dir/.qt6-mingw-$qt_version-$key.lock"
waited=0
if ! flock -n "$lock_fd"; then
  log "another build of this Qt is running: waiting for it"
  flock "$lock_fd"
  waited=1
fi

if [[ -f $prefix/lib/cmake/Qt6/Qt6Config.cmake && -f $prefix/.complete ]]; then
  log "cached in $prefix"
  echo "$prefix"
  exit 0
fi

if ((waited)); then
  echo "build-qt-windows: the build of Qt for Windows that ran at the same time failed" \
    "(its output says why); run this script again to build it here." >&2
  exit 1
fi

for tool in $triplet-g++-posix apt-get dpkg-source ninja cmake perl; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-qt-windows: $tool is missing (scripts/setup.sh installs what is needed)." >&2
    exit 1
  fi
done

work=$cache_dir/qt-build-$key
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

log "source of qt6-base $host_qt_version"
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "build-qt-windows: apt has no deb-src entry; as root this script adds one." >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    >/etc/apt/sources.list.d/debian-src.sources
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
(cd "$work" && apt-get source --only-source "qt6-base=$host_qt_version" >source.log 2>&1) ||
  { tail -20 "$work/source.log" >&2; exit 1; }
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

for patch_file in scripts/qt-patches/*.diff; do
  patch -d "$source_dir" -p1 --quiet <"$patch_file"
done

build_dir=$work/build
mkdir -p "$build_dir"
toolchain=$work/toolchain.cmake
toolchain_text | sed -e "s|@SOURCE_DIR@|$source_dir|" -e "s|@BUILD_DIR@|$build_dir|" >"$toolchain"

log "configure"
(cd "$build_dir" && "$source_dir/configure" -prefix "$prefix" "${configure_options[@]}" \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  >"$work/configure.log" 2>&1) || { tail -40 "$work/configure.log" >&2; exit 1; }

log "build (about 45 minutes of CPU time)"
start=$SECONDS
nice -n 10 ninja -C "$build_dir" -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { grep -B2 -A10 -m5 'error' "$work/build.log" >&2; exit 1; }
log "built in $((SECONDS - start)) s"

rm -rf "$prefix"
cmake --install "$build_dir" >/dev/null
touch "$prefix/.complete"
log "installed into $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
