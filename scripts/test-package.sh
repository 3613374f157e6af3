#!/usr/bin/env bash
# Packs an already-built tree (default build/) as a .deb, as scripts/package.sh does for a
# Release build, and checks the package: its files, desktop-file-validate, appstreamcli and
# lintian; then, as root, installs it, starts /usr/bin/pressiva under a private Xvfb from an
# empty folder with a fresh home, closes its window, removes the package and checks that none
# of its files is left. A package that was installed before is left alone.
#   usage: scripts/test-package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

work=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-deb-test.XXXXXX")
installed_by_us=0
cleanup() {
  if ((installed_by_us)); then
    echo "test-package: removing the package after a failure" >&2
    dpkg -r pressiva >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "test-package: $*" >&2
  exit 1
}

echo "== Debian package of $build_dir"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/pressiva_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no pressiva_*.deb"
deb=${debs[0]}
echo "built $(basename "$deb")"

root=$work/root
dpkg-deb -x "$deb" "$root"
app_id=$(basename "$root"/usr/share/applications/*.desktop .desktop)
expected=(
  usr/bin/pressiva
  usr/libexec/pressiva/pressiva-guardian
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/share/doc/pressiva/copyright
  usr/share/doc/pressiva/changelog.gz
  usr/share/man/man1/pressiva.1.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  [[ -f $root/$path ]] || fail "the package lacks /$path"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt Widgets: '$depends'"
echo "files in place; Depends: $depends"

desktop_file=$root/usr/share/applications/$app_id.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop_file"
  echo "desktop-file-validate: no errors"
else
  echo "SKIPPED desktop-file-validate: not installed (apt-get install desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
else
  echo "SKIPPED appstreamcli validate: not installed (apt-get install appstream)"
fi
if command -v lintian >/dev/null; then
  # Errors fail the test; the warnings and notes that remain are shown.
  lintian --fail-on error "$deb"
  echo "lintian: no errors"
else
  echo "SKIPPED lintian: not installed (apt-get install lintian)"
fi

window_check=$build_dir/tests/e2e/pressiva_window_check
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIPPED install test: dpkg -i needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}' pressiva 2>/dev/null | grep -q "installed"; then
  echo "SKIPPED install test: a pressiva package is installed on this machine already"
  exit 0
fi
if [[ ! -x $window_check ]]; then
  echo "SKIPPED install test: $window_check is not built (PRESSIVA_TESTS=OFF)"
  exit 0
fi

echo "== install test"
installed_by_us=1
dpkg -i "$deb" >/dev/null
wm_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
scripts/with-xvfb.sh "$window_check" /usr/bin/pressiva "$wm_class"
# The installed program finds its installed guardian: a run starts it, and it ends with the
# program.
scripts/with-xvfb.sh bash -c '
  data=$1
  mkdir -p "$data/Pressiva" && chmod 700 "$data"
  printf "%s" "{\"active\": \"F13\", \"profiles\": {\"F13\": {\"name\": \"F13\", \"keys\": [\"f13\"], \"interval_mode\": \"fixed\", \"interval_fixed\": 1}}}" \
    >"$data/Pressiva/profiles.json"
  cd "$data"
  APPDATA=$data XDG_RUNTIME_DIR=$data HOME=$data /usr/bin/pressiva --start 2>"$data/stderr" &
  program=$!
  guardian=
  for _ in $(seq 1 200); do
    # By its path: the kernel keeps only the first 15 characters of a process name.
    guardian=$(pgrep -P "$program" -f /usr/libexec/pressiva/pressiva-guardian || true)
    [[ -n $guardian ]] && break
    sleep 0.05
  done
  kill -TERM "$program"
  wait "$program" || { echo "test-package: pressiva ended with status $?" >&2; exit 1; }
  if [[ -z $guardian ]]; then
    echo "test-package: the installed pressiva started no guardian during a run" >&2
    cat "$data/stderr" >&2
    exit 1
  fi
  for _ in $(seq 1 40); do
    kill -0 "$guardian" 2>/dev/null || exit 0
    sleep 0.05
  done
  echo "test-package: the guardian outlived pressiva" >&2
  exit 1
' guardian-check "$work/home"
echo "a run of the installed pressiva started /usr/libexec/pressiva/pressiva-guardian"
dpkg-query -L pressiva >"$work/files"
dpkg -r pressiva >/dev/null
installed_by_us=0

status=$(dpkg-query -W -f='${db:Status-Status}' pressiva 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "after dpkg -r the package is '$status'"
left=()
while IFS= read -r path; do
  # Folders that other packages share (/usr, /usr/share/icons, ...) stay; its own go.
  if [[ -d $path && ! -L $path ]]; then
    [[ $path == */pressiva* ]] && left+=("$path")
  elif [[ -e $path || -L $path ]]; then
    left+=("$path")
  fi
done <"$work/files"
((${#left[@]} == 0)) || fail "left after dpkg -r: ${left[*]}"
echo "installed, started, closed and removed; nothing of it left"
