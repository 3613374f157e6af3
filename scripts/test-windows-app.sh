#!/usr/bin/env bash
# Uses the deployed pressiva.exe of a cross build under Wine as a user would, on the X display
# in DISPLAY (run it through scripts/with-xvfb.sh), with a window manager and a system tray, in
# a fresh Wine prefix:
#   - the window opens (a screenshot is kept) and the profiles file is written with CRLF;
#   - a profile with keys "a, b" and a long hold, started by a second launch
#     "--profile NAME --start", presses its keys into a focused recorder window, in order, each
#     held; holding the stop key there stops it;
#   - "--start" and "--stop" from later launches start and stop runs of the running copy;
#   - the profile's hotkey, pressed in the recorder, starts and stops a run;
#   - the tray icon is docked in the X system tray (trayer), through Wine's explorer.exe;
#   - closing the window in the middle of a hold ends the process with status 0 and leaves no key
#     down; closing it is the same without a window manager.
#   usage: scripts/test-windows-app.sh <deploy-dir> <key_recorder.exe> <output-dir>
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/wine-desktop.sh

deploy=$(realpath "$1")
recorder_exe=$(realpath "$2")
out=$(realpath -m "$3")
pressiva_exe=$deploy/bin/pressiva.exe
mkdir -p "$out"
rm -f "$out"/*.log

wine_check_begin test-windows-app wine

# pressiva.exe started as from a shortcut: its own output goes to a file.
pressiva() { wine "$pressiva_exe" "$@" >>"$out/pressiva-output.log" 2>&1; }

desktop_start
wine_prefix_start "$work/prefix"
# The windows that Wine's explorer.exe has docked into trayer's panel: its notification icons.
tray_icons() {
  local panel count total=0
  for panel in $(xdotool search --classname '^panel$' 2>/dev/null || true); do
    count=$(xwininfo -tree -id "$panel" | grep -c '("explorer.exe" "explorer.exe")' || true)
    total=$((total + count))
  done
  echo "$total"
}
icons_before_start=$(tray_icons)
data_dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Pressiva

step "first start: the window opens and writes the profiles file"
start_time=$(date +%s.%N)
pressiva &
first=$!
window=$(wait_for_window '^Pressiva' 60) || fail "no Pressiva window within 60 s"
echo "window mapped $(echo "$(date +%s.%N) - $start_time" | bc) s after the start"
sleep 2 # the first frame and the deferred start-up work
import -window root "$out/window.png"
echo "screenshot: $out/window.png ($(xdotool getwindowgeometry "$window" | tail -1 | xargs))"
profiles=$data_dir/profiles.json
[[ -f $profiles ]] || fail "no profiles file in $data_dir"
sed 's/$/\r/' tests/storage/golden/default.json | head -c -1 >"$work/default-crlf.json"
if ! cmp -s "$profiles" "$work/default-crlf.json"; then
  diff <(od -c "$work/default-crlf.json") <(od -c "$profiles") | head -20 >&2
  fail "profiles.json is not the default document with CRLF line ends"
fi
echo "profiles.json: the default document, $(grep -c $'\r$' "$profiles") lines, all with CRLF"

step "closing the window ends the program with status 0"
recorder close Pressiva || fail "the recorder found no Pressiva window to close"
status=0
wait_for_exit "$first" 20 || status=$?
((status == 0)) || fail "pressiva.exe ended with status $status after its window was closed"

# Two profiles: keys "a, b" with a hold of 400 ms, stop key F8 and hotkey F9; and one that holds
# "c" for 5 s.
profile() {
  local name=$1 keys=$2 hold=$3 hotkey=$4
  cat <<EOF
    "$name": {
      "name": "$name",
      "keys": [$keys],
      "stop_key": "f8",
      "interval_mode": "fixed",
      "interval_fixed": 1,
      "interval_min": 1,
      "interval_max": 2,
      "smart_base": 1,
      "smart_jitter_pct": 12,
      "auto_start": false,
      "hold_ms": $hold$hotkey
    }
EOF
}
{
  echo '{'
  echo '  "active": "keytest",'
  echo '  "profiles": {'
  profile keytest '"a", "b"' 400 ',
      "toggle_key": "f9"'
  echo '    ,'
  profile longhold '"c"' 5000 ''
  echo '  }'
  echo '}'
} >"$profiles"

keys_log=$out/keys.log
recorder record "Z:${keys_log//\//\\}" &
recorder_pid=$!
recorder_window=$(wait_for_window '^KeyRecorder$' 30) || fail "no recorder window"

# The recorder's key events for A, B and C from line $1 to line $2 (default: the end), as
# "<ms> down|up <vk>".
key_events() {
  sed -n "$1,${2:-\$}p" "$keys_log" |
    awk '($2 == "down" || $2 == "up") && ($3 == "vk=41" || $3 == "vk=42" || $3 == "vk=43") {
      sub("vk=", "", $3); print $1, $2, $3 }'
}
log_lines() { wc -l <"$keys_log"; }
focus_recorder() { xdotool windowactivate --sync "$recorder_window" >/dev/null 2>&1 || true; }

# Checks the key events from line $1 to line $2: presses of the keys in $3 (hex codes) in turn,
# each key down followed by its own up at least $4 ms later (the last one may be cut short by
# the stop) before the next key goes down, and at least $5 presses. The hold's lower bound only tells a kept hold from the default of 30 ms:
# on a busy machine holds grow, they do not shrink.
check_presses() {
  key_events "$1" "$2" | awk -v keys="$3" -v min_hold="$4" -v min_presses="$5" '
    BEGIN { count = split(keys, order, " ") }
    $2 == "down" {
      if (down != "") { print "key " $3 " down while " down " is held"; bad = 1 }
      expected = order[presses % count + 1]
      if ($3 != expected) { print "press " presses + 1 " is " $3 ", expected " expected; bad = 1 }
      down = $3; down_at = $1; presses++
    }
    $2 == "up" {
      if ($3 != down) { print "key " $3 " up without its down"; bad = 1; next }
      hold = $1 - down_at
      holds = holds " " hold
      if (short != "") { print short; bad = 1 }
      # A stop that comes during a hold ends it early: only the last press may be short.
      short = hold < min_hold ? "key " $3 " held " hold " ms" : ""
      down = ""
    }
    END {
      if (down != "") { print "key " down " is still down"; bad = 1 }
      if (presses < min_presses) { print presses " presses, expected at least " min_presses; bad = 1 }
      print presses " presses in order, held (ms):" holds
      exit bad
    }'
}
# How many keys went down from line $1 on.
presses_since() { key_events "$1" | awk '$2 == "down"' | wc -l; }

step "a later launch with --profile keytest --start runs it in the running copy"
pressiva &
first=$!
wait_for_window '^Pressiva' 60 >/dev/null || fail "no Pressiva window"
sleep 1
focus_recorder
begin=$(($(log_lines) + 1))
pressiva --profile keytest --start || fail "the later launch ended with status $?"
sleep 4.5
step "holding the stop key F8 in the recorder stops the run"
focus_recorder
xdotool keydown F8
sleep 0.6
xdotool keyup F8
sleep 2.5 # two more intervals: no press may follow
# A press under way when F8 went down ends within its hold, before F8 comes up.
stop_line=$(awk -v from="$begin" 'NR >= from && $2 == "up" && $3 == "vk=77" { print NR; exit }' "$keys_log")
[[ -n $stop_line ]] || fail "the recorder did not see F8"
check_presses "$begin" "$stop_line" "41 42" 200 3 || fail "the keys of the run did not arrive as set"
after_stop=$(presses_since "$stop_line")
((after_stop == 0)) || fail "$after_stop presses after the stop key was held"
echo "no press after the stop key"

# A run that one command starts and another stops; no press may follow the stop.
run_between() {
  local what=$1 start_command=$2 stop_command=$3 begin end later
  step "$what"
  focus_recorder
  begin=$(($(log_lines) + 1))
  eval "$start_command"
  # Two presses: the first an interval (1 s) after the start, which under Wine can take a
  # fifth of a second to arrive; the second a hold (0.4 s) and an interval after that.
  sleep 3.2
  eval "$stop_command"
  sleep 0.5 # a press under way when the stop came ends
  end=$(log_lines)
  sleep 2.5
  check_presses "$begin" "$end" "41 42" 200 2 || fail "$what: the keys did not arrive as set"
  later=$(presses_since "$((end + 1))")
  ((later == 0)) || fail "$what: $later presses after the stop"
}
run_between "--start and --stop from later launches" \
  'pressiva --start || fail "--start ended with status $?"' \
  'pressiva --stop || fail "--stop ended with status $?"'
run_between "the hotkey F9 starts and stops a run" 'xdotool key F9' 'xdotool key F9'

step "the tray icon"
# Qt on Windows always reports a notification area. Wine's explorer.exe serves it and, with an X
# system tray on the screen (trayer's), docks each icon there as a small window of its own, a
# child of trayer's panel; before Pressiva started the panel held none.
docked=$(tray_icons)
import -window root "$out/tray.png"
((docked == icons_before_start + 1)) ||
  fail "the tray holds $docked docked icon(s), $icons_before_start before Pressiva started; see $out/tray.png"
echo "Pressiva's icon is docked in the X tray (trayer); see $out/tray.png"

step "closing the window in the middle of a hold"
focus_recorder
begin=$(($(log_lines) + 1))
pressiva --profile longhold --start || fail "the later launch ended with status $?"
deadline=$((SECONDS + 10))
until key_events "$begin" | grep -q ' down 43$'; do
  ((SECONDS < deadline)) || fail "no press of C within 10 s"
  sleep 0.05
done
sleep 0.3
recorder close Pressiva || fail "the recorder found no Pressiva window to close"
close_time=$(date +%s.%N)
status=0
wait_for_exit "$first" 20 || status=$?
((status != 124)) || fail "pressiva.exe still runs 20 s after its window was closed"
echo "pressiva.exe ended $(echo "$(date +%s.%N) - $close_time" | bc) s after the close, status $status"
((status == 0)) || fail "pressiva.exe ended with status $status"
sleep 0.5
key_events "$begin" | grep -q ' up 43$' || fail "C was not released"
held=$(recorder keys-down | tr -d '\r' | tr '\n' ' ')
[[ $held != *43* ]] || fail "keys still down after the close: $held"
echo "C released; keys down now: ${held:-none}"

step "closing the window without a window manager"
wine_session_stop_wm() {
  kill "${desktop_pids[0]}" 2>/dev/null
  wait "${desktop_pids[0]}" 2>/dev/null
}
wine_session_stop_wm
for attempt in 1 2 3; do
  pressiva &
  first=$!
  wait_for_window '^Pressiva' 60 >/dev/null || fail "no Pressiva window (attempt $attempt)"
  sleep 1
  recorder close Pressiva || fail "the recorder found no Pressiva window to close"
  status=0
  wait_for_exit "$first" 20 || status=$?
  ((status == 0)) || fail "attempt $attempt: pressiva.exe ended with status $status (124: still running)"
done
echo "3 of 3 closes ended the program with status 0"

recorder close KeyRecorder >/dev/null || true
wait_for_exit "$recorder_pid" 10 || true
step "all checks passed"
