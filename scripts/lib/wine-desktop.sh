# Helpers of the scripts that use Windows programs under Wine as a user would, on the X display
# in DISPLAY (a private Xvfb, see scripts/with-xvfb.sh). Sourced, not run.
#
#   window_manager_start   a window manager (openbox) on the display
#   desktop_start          a window manager (openbox) and a system tray (trayer) on the display
#   wine_prefix_start DIR  a fresh 64-bit Wine prefix in DIR with its server kept running (so
#                          "wineserver -w" would wait for ever after it)
#   wine_say_failure WHAT CMD...  runs CMD quietly; on failure says WHAT failed and how
#   wine_session_stop      ends the Wine server and the desktop that these started
#   wait_for_window REGEX SECONDS     waits for a visible window whose title matches; prints its id
#   wait_for_exit PID SECONDS         waits for a process to end; returns its status, 124 on timeout
#   wine_check_begin NAME TAG  a work folder in $work, removed with the session on exit; then
#                          fail MESSAGE (ends the script) and step MESSAGE report as NAME and TAG
#   recorder ARGS...       the key recorder $recorder_exe, with the DLLs of $deploy/bin

desktop_pids=()

window_manager_start() {
  openbox >/dev/null 2>&1 &
  desktop_pids+=($!)
  local _
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

desktop_start() {
  window_manager_start
  # A tray on the screen's edge that docks other programs' icons (the X system tray protocol,
  # which Wine serves for Windows programs' notification-area icons).
  trayer --edge top --align right --widthtype request --height 24 --transparent false \
    >/dev/null 2>&1 &
  desktop_pids+=($!)
}

# Runs a command quietly; when it fails, says what failed with the end of its output.
wine_say_failure() {
  local what=$1 output
  shift
  if output=$("$@" 2>&1); then
    return 0
  fi
  echo "wine: $what failed:" >&2
  tail -20 <<<"$output" >&2
  return 1
}

wine_prefix_start() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer dialogs: nothing here needs .NET or HTML. No menu builder: it
  # would turn the Start-menu shortcuts that an installer makes into menu entries of the Linux
  # desktop, in the user's home outside the prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # A prefix that fails to set up says why, and is tried once more: set-up failed once without a
  # word in a CI run, and passed when run again.
  if ! wine_say_failure "setting up the prefix $WINEPREFIX" wineboot -i; then
    wineserver -k 2>/dev/null || true
    wine_say_failure "setting up the prefix $WINEPREFIX, second try" wineboot -i || return 1
  fi
  # Wine links the user's Desktop, Documents and the like to the Linux home; made plain
  # folders of the prefix, so that what a program writes there goes away with the prefix.
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [[ -L $link ]]; then
      rm "$link"
      mkdir "$link"
    fi
  done
  # A program that crashes ends, with Wine's backtrace on its standard error, instead of
  # staying alive behind a crash dialog that nobody answers.
  wine_say_failure "turning off the crash dialog" \
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  wineserver -w
  # One server for the rest of the session, so that each program starts in a fraction of a
  # second instead of starting Wine's services anew.
  wineserver -p
}

wine_session_stop() {
  [[ -n ${WINEPREFIX:-} ]] && { wineserver -k 2>/dev/null || true; }
  local pid
  for pid in "${desktop_pids[@]}"; do
    kill "$pid" 2>/dev/null || true # may have ended already (a test stops the window manager)
    wait "$pid" 2>/dev/null || true # killed: status 143, not a failure
  done
  desktop_pids=()
  return 0
}

wait_for_window() {
  local pattern=$1 seconds=$2 id
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

wait_for_exit() {
  local pid=$1 seconds=$2
  local deadline=$((SECONDS + seconds))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      return 124
    fi
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  return "$status"
}

wine_check_begin() {
  check_name=$1
  check_tag=$2
  work=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-$check_name.XXXXXX")
  trap 'wine_session_stop; rm -rf "$work"' EXIT
}

fail() {
  echo "$check_name: FAILED: $*" >&2
  exit 1
}

step() { echo "== [$check_tag $((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

# The recorder loads the compiler's C++ runtime, which lies in the deployed folder.
recorder() { WINEPATH="Z:${deploy//\//\\}\\bin" wine "$recorder_exe" "$@"; }
