#!/usr/bin/env bash
# Runs a command with DISPLAY set to a fresh Xvfb on a free display number, and stops the
# server afterwards.   usage: scripts/with-xvfb.sh command [args...]
# XVFB_SCREEN sets the screen's size and depth (default 1280x1024x24).
set -euo pipefail
screen=${XVFB_SCREEN:-1280x1024x24}

for n in $(seq 90 199); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  # -noreset: by default Xvfb resets when its last client leaves, and refuses or drops the
  # connections that arrive meanwhile, which makes tests that connect one after another flaky.
  Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
    kill "$xvfb_pid" 2>/dev/null || true
    continue # another server took the number meanwhile
  fi
  trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
  # The command runs in an X11 session of its own, even when started from a Wayland desktop
  # (where Pressiva would otherwise choose its Wayland keyboard).
  env -u WAYLAND_DISPLAY XDG_SESSION_TYPE=x11 DISPLAY=":$n" "$@"
  exit $?
done
echo "with-xvfb: no free X display number between :90 and :199" >&2
exit 1
