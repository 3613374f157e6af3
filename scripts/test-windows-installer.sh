#!/usr/bin/env bash
# Installs the MSI of a cross build under Wine as a user would, on the X display in DISPLAY (run
# it through scripts/with-xvfb.sh), in a fresh Wine prefix: "msiexec /i ... /qn" installs it
# without elevation; the program's files, the Start-menu shortcut and the uninstall entry must
# be there; the installed pressiva.exe opens its window and ends with status 0 when it is closed;
# "msiexec /x ... /qn" removes every file, folder, shortcut and entry again. Then the portable
# zip: unpacked anywhere, its pressiva.exe opens and closes the same way.
#   usage: scripts/test-windows-installer.sh <msi> <zip> <key_recorder.exe> <deploy-dir>
# The recorder closes windows; the deployed folder lends it the C++ runtime and names the files
# that the installer must put in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/wine-desktop.sh

msi=$(realpath "$1")
zip=$(realpath "$2")
recorder_exe=$(realpath "$3")
deploy=$(realpath "$4")

wine_check_begin test-windows-installer msi
windows_path() { winepath -w "$1" 2>/dev/null; }

# Starts a pressiva.exe, waits for its window, closes it as its close button does and checks
# that the process ends with status 0.
open_and_close() {
  local exe=$1 pid status=0
  wine "$exe" >>"$work/pressiva-output.log" 2>&1 &
  pid=$!
  wait_for_window '^Pressiva' 60 >/dev/null || fail "$exe opened no window within 60 s"
  sleep 1
  recorder close Pressiva || fail "the recorder found no Pressiva window to close"
  wait_for_exit "$pid" 20 || status=$?
  ((status == 0)) || fail "$exe ended with status $status after its window was closed (124: still running)"
  echo "$(basename "$exe") opened its window and ended with status 0 when it was closed"
}

# Every file and folder of the prefix's drive C, but for Wine's own and the installer's caches.
drive_listing() {
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 \
    -not -path './windows/*' -not -path './ProgramData/Microsoft/Windows/*' \
    -not -path './users/*/Temp/*' -not -path './users/*/AppData/Local/Temp/*' | LC_ALL=C sort)
}
uninstall_entries() {
  local key
  for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -i 'DisplayName.*Pressiva' || true
  done
}

desktop_start
wine_prefix_start "$work/prefix"
drive_listing >"$work/before.txt"

step "msiexec /i $(basename "$msi") /qn"
# msiexec returns when the installation is done: Wine's msiexec installs in its own process. No
# "wineserver -w" after it: the server of this session is persistent (wine_prefix_start), so
# that would wait for ever.
timeout 180 wine msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i ended with status $? (124: still running after 180 s)"
drive_listing >"$work/installed.txt"
comm -13 "$work/before.txt" "$work/installed.txt" >"$work/added.txt"
exe=$(grep -m1 '/Pressiva/bin/pressiva\.exe$' "$work/added.txt" || true)
[[ -n $exe ]] || { cat "$work/added.txt" >&2; fail "no Pressiva\\bin\\pressiva.exe installed"; }
install_root=$WINEPREFIX/drive_c/${exe#./}
install_root=${install_root%/bin/pressiva.exe}
echo "installed into ${install_root#"$WINEPREFIX/"}"
while read -r file; do
  [[ -f $install_root/$file ]] || fail "the installer left out $file"
done < <(cd "$deploy" && find . -type f | sed 's|^\./||')
shortcut=$(grep -m1 '/Start Menu/Programs/Pressiva\.lnk$' "$work/added.txt" || true)
[[ -n $shortcut ]] || fail "no Start-menu shortcut Pressiva.lnk"
echo "Start-menu shortcut: ${shortcut#./}"
entries=$(uninstall_entries)
[[ -n $entries ]] || fail "no uninstall entry named Pressiva"
echo "uninstall entry: $(echo "$entries" | head -1 | xargs)"

step "the installed pressiva.exe"
open_and_close "$install_root/bin/pressiva.exe"
# The profiles are the user's: they stay when the program goes.
drive_listing >"$work/used.txt"

step "msiexec /x $(basename "$msi") /qn"
timeout 180 wine msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x ended with status $? (124: still running after 180 s)"
drive_listing >"$work/after.txt"
# What is left of what the installer added (the data folder is not the installer's).
comm -12 "$work/added.txt" "$work/after.txt" | grep -v '/AppData/Roaming/Pressiva' >"$work/left.txt" || true
if [[ -s $work/left.txt ]]; then
  cat "$work/left.txt" >&2
  fail "msiexec /x left $(wc -l <"$work/left.txt") of the installed files and folders"
fi
[[ -z $(uninstall_entries) ]] || fail "the uninstall entry is still there"
echo "removed: $(wc -l <"$work/added.txt") installed files and folders, the shortcut and the entry"

step "the portable zip"
unpacked=$WINEPREFIX/drive_c/users/$(id -un)/Desktop/portable
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
portable_exe=$(find "$unpacked" -path '*/bin/pressiva.exe' | head -1)
[[ -n $portable_exe ]] || fail "the zip holds no bin/pressiva.exe"
open_and_close "$portable_exe"
step "all checks passed"
