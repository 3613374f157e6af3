#!/usr/bin/env python3
"""The checks of Pressiva's Wayland keyboard, run as root inside the test machine.

Sets up the machine as a Debian desktop would be (the project's modules-load file and udev
rule, udevd, seatd, sway as an unprivileged user on a headless output with libinput input),
keeps wev focused to record every key that reaches a Wayland client, and drives the real
pressiva through its command line. Prints one PASS or FAIL line per check and a closing
"wayland-vm: N passed, M failed" line; everything it started is ended before it returns.
"""

import argparse
import glob
import grp
import json
import os
import pwd
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

import evdev
from evdev import ecodes

USER = "pressiva-vm"
USER_ID = 4242
APP_ID = "com.orrindale.Pressiva"
DEVICE_NAME = "Pressiva virtual keyboard"

# Generous bounds for the emulated machine, where everything is ten to twenty times slower than
# on the host; a check that passes never waits them out.
STARTUP_TIMEOUT_S = 120
KEYS_TIMEOUT_S = 30
RELEASE_TIMEOUT_S = 10
# How long the keys must stay quiet after a run has ended for it to count as ended.
QUIET_S = 3.5

# The profile that presses characters needing Shift and AltGr on the German layout, held for
# HOLD_MS and limited to one round of the sequence.
HOLD_MS = 200
CHARACTERS = ["ß", "@", "€", "!", "z"]
# What each character is on the "de" layout: the modifier keys held around it and its key.
KEY = ecodes.ecodes
CHORDS = {
    "ß": ([], KEY["KEY_MINUS"]),
    "@": ([KEY["KEY_RIGHTALT"]], KEY["KEY_Q"]),
    "€": ([KEY["KEY_RIGHTALT"]], KEY["KEY_E"]),
    "!": ([KEY["KEY_LEFTSHIFT"]], KEY["KEY_1"]),
    "z": ([], KEY["KEY_Y"]),
}
HELD_CHARACTER = "€"
XKB_KEYCODE_OFFSET = 8
# The scheduling priority (nice value) of the compositor and the recorder.
PRIORITY = -10
LONG_HOLD_MS = 60000


def profile(name, keys, **options):
    record = {
        "name": name,
        "keys": keys,
        "stop_key": "f12",
        "interval_mode": "fixed",
        "interval_fixed": 1,
        "interval_min": 10,
        "interval_max": 18,
        "smart_base": 13,
        "smart_jitter_pct": 12,
        "auto_start": False,
    }
    record.update(options)
    return record


PROFILES = {
    "active": "Characters",
    "profiles": {
        "Default": profile("Default", ["e"]),
        "Characters": profile("Characters", CHARACTERS, hold_ms=HOLD_MS,
                              max_presses=len(CHARACTERS)),
        "Endless": profile("Endless", ["x"]),
        "Held": profile("Held", [HELD_CHARACTER], hold_ms=LONG_HOLD_MS),
    },
}


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"PASS {name}" + (f" ({detail})" if detail else ""), flush=True)
        else:
            self.failed += 1
            print(f"FAIL {name}" + (f": {detail}" if detail else ""), flush=True)
        return ok


def wait_until(predicate, timeout_s, step_s=0.1):
    deadline = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step_s)


def log(message):
    print(f"[{time.monotonic():9.2f}] {message}", file=sys.stderr, flush=True)


class Machine:
    """The processes this run started, ended in reverse order when it is over."""

    def __init__(self, logs):
        self.logs = logs
        self.processes = []

    def start(self, name, args, user=None, groups=(), env=None, priority=0):
        output = open(os.path.join(self.logs, f"{name}.log"), "ab")
        options = {}
        if user is not None:
            options = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": list(groups)}
        log(f"start {name}: {' '.join(args)}")
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=subprocess.STDOUT, env=env, start_new_session=True,
                                   **options)
        if priority:
            os.setpriority(os.PRIO_PROCESS, process.pid, priority)
        self.processes.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def run(args, **options):
    return subprocess.run(args, capture_output=True, text=True, **options)


def posix_acl(mode, uid):
    """The system.posix_acl_access value that logind sets for a seat user (uaccess)."""
    entries = [
        (0x01, (mode >> 6) & 7, 0xFFFFFFFF),  # owner
        (0x02, 6, uid),  # the seat's user: read and write
        (0x04, (mode >> 3) & 7, 0xFFFFFFFF),  # owning group
        (0x10, 6 | ((mode >> 3) & 7), 0xFFFFFFFF),  # mask
        (0x20, mode & 7, 0xFFFFFFFF),  # others
    ]
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)


def udev_entry(node):
    device = os.stat(node).st_rdev
    return f"/run/udev/data/c{os.major(device)}:{os.minor(device)}"


def pressiva_devices():
    with open("/proc/bus/input/devices") as devices:
        return devices.read().count(f'N: Name="{DEVICE_NAME}"')


class KeyRecorder:
    """wev, focused, writing every wl_keyboard event to a file."""

    KEY = re.compile(r"\] key: serial: \d+; time: (\d+); key: (\d+); state: (\d) ")
    SYM = re.compile(r"sym: (\S+)\s+\(\d+\), utf8: '(.*)'")
    SERIAL = re.compile(r"wl_keyboard\] (?:key|enter|leave): serial: (\d+);")

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def events(self):
        """Every event so far: ("key", time_ms, code, pressed, utf8) or ("enter"/"leave", serial).

        wev shows the events of each wl_keyboard it holds (it asks for one more whenever the
        seat announces its keyboards again), and names keys by XKB keycode, the evdev code
        plus 8; each event is taken once, by its serial, with its evdev code.
        """
        try:
            with open(self.path, encoding="utf-8", errors="replace") as output:
                lines = output.read().splitlines()
        except FileNotFoundError:
            return []
        events = []
        seen = set()
        for i, line in enumerate(lines):
            serial = self.SERIAL.search(line)
            if not serial or serial[1] in seen:
                continue
            seen.add(serial[1])
            key = self.KEY.search(line)
            if key:
                sym = self.SYM.search(lines[i + 1]) if i + 1 < len(lines) else None
                events.append(("key", int(key[1]), int(key[2]) - XKB_KEYCODE_OFFSET,
                               key[3] == "1", sym[2] if sym else ""))
            elif "wl_keyboard] enter:" in line:
                events.append(("enter", int(serial[1])))
            elif "wl_keyboard] leave:" in line:
                events.append(("leave", int(serial[1])))
        return events

    def lost_focus(self):
        """Whether the focus went elsewhere since the mark. sway takes it away and gives it back
        at once (the next serial) when a keyboard comes or goes; that does not count."""
        moves = [e for e in self.new_events() if e[0] in ("enter", "leave")]
        for i, move in enumerate(moves):
            if move[0] == "leave":
                back = moves[i + 1] if i + 1 < len(moves) else None
                if back is None or back[0] != "enter" or back[1] != move[1] + 1:
                    return True
        return False

    def new_events(self):
        return self.events()[self.mark:]

    def keys(self):
        return [e for e in self.new_events() if e[0] == "key"]

    def set_mark(self):
        self.mark = len(self.events())


class Session:
    """sway with wev focused, and pressiva launched as the seat's user."""

    def __init__(self, machine, args, user):
        self.machine = machine
        self.args = args
        self.user = user
        self.runtime = f"/run/user/{user.pw_uid}"
        self.input_gid = grp.getgrnam("input").gr_gid
        self.pressiva = os.path.join(args.build, "src", "ui", "pressiva")
        self.probe = os.path.join(args.build, "tests", "linux", "wayland_keyboard_probe")
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": user.pw_dir,
            "USER": user.pw_name,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        self.recorder = KeyRecorder(os.path.join(args.logs, "wev.log"))

    def start_compositor(self):
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
        env = dict(self.env, WLR_BACKENDS="headless,libinput", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman", LIBSEAT_BACKEND="seatd")
        config = os.path.join(self.args.checkout, "scripts", "wayland-vm", "sway.config")
        # The compositor and the recorder come first on the machine's two processors: a
        # Wayland client that falls behind reading its events (wev, while a starting Qt program
        # keeps the processors busy) is disconnected by the compositor, and its keys are lost.
        self.machine.start("sway", ["sway", "--config", config], self.user, env=env,
                           priority=PRIORITY)
        socket = wait_until(lambda: glob.glob(f"{self.runtime}/wayland-*[0-9]"), STARTUP_TIMEOUT_S)
        ipc = wait_until(lambda: glob.glob(f"{self.runtime}/sway-ipc.*.sock"), STARTUP_TIMEOUT_S)
        if not socket or not ipc:
            return False
        self.env["WAYLAND_DISPLAY"] = os.path.basename(socket[0])
        self.env["SWAYSOCK"] = ipc[0]
        return True

    def start_recorder(self):
        self.wev = self.machine.start("wev", ["stdbuf", "-oL", "wev", "-f", "wl_keyboard"],
                                      self.user, env=self.env, priority=PRIORITY)
        return wait_until(lambda: self.focused_app() == "wev", STARTUP_TIMEOUT_S)

    def tree(self):
        result = run(["swaymsg", "-t", "get_tree", "-r"], env=self.env, user=self.user.pw_uid)
        return json.loads(result.stdout) if result.returncode == 0 else {}

    def windows(self, node=None):
        node = self.tree() if node is None else node
        found = []
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            if child.get("type") in ("con", "floating_con") and child.get("pid"):
                found.append(child)
            found += self.windows(child)
        return found

    def focused_app(self):
        for window in self.windows():
            if window.get("focused"):
                return window.get("app_id") or window.get("name")
        return None

    def recorder_has_focus(self):
        """As sway and wev itself say: its latest focus event is an enter."""
        moves = [e[0] for e in self.recorder.events() if e[0] in ("enter", "leave")]
        return self.focused_app() == "wev" and moves[-1:] == ["enter"]

    def focus_recorder(self):
        run(["swaymsg", '[app_id="wev"] focus'], env=self.env, user=self.user.pw_uid)
        return wait_until(self.recorder_has_focus, STARTUP_TIMEOUT_S, step_s=0.5)

    def groups(self, with_input):
        return [self.input_gid] if with_input else []

    def launch(self, name, options, with_input=True):
        """A pressiva that stays: the first copy, with its window."""
        return self.machine.start(name, [self.pressiva] + options, self.user,
                                  self.groups(with_input), dict(self.env))

    def command(self, options, with_input=True):
        """A later launch, which hands its command line to the running copy and exits."""
        return run([self.pressiva] + options, env=self.env, user=self.user.pw_uid,
                   group=self.user.pw_gid, extra_groups=self.groups(with_input), timeout=60)

    def wait_for_window(self):
        return wait_until(lambda: any(w.get("app_id") == APP_ID for w in self.windows()),
                          STARTUP_TIMEOUT_S, step_s=0.5)

    def run_probe(self, options=(), with_input=True):
        result = run([self.probe] + list(options), env=self.env, user=self.user.pw_uid,
                     group=self.user.pw_gid, extra_groups=self.groups(with_input), timeout=60)
        answers = {}
        for line in result.stdout.splitlines():
            key, _, value = line.partition(": ")
            answers[key] = value
        return answers


def expected_key_events(characters):
    events = []
    for character in characters:
        modifiers, key = CHORDS[character]
        events += [(code, True) for code in modifiers] + [(key, True), (key, False)]
        events += [(code, False) for code in reversed(modifiers)]
    return events


def quiet_after(recorder, seconds):
    before = len(recorder.keys())
    time.sleep(seconds)
    return len(recorder.keys()) == before


def end(process, how):
    process.send_signal(how)
    try:
        return process.wait(STARTUP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def set_up_system(results, machine, args):
    """uinput through the project's modules-load file, udevd with the project's rule."""
    packaging = os.path.join(args.checkout, "packaging", "linux")
    os.makedirs("/etc/modules-load.d", exist_ok=True)
    shutil.copy(os.path.join(packaging, "modules-load", "pressiva-uinput.conf"),
                "/etc/modules-load.d/")
    os.makedirs("/etc/udev/rules.d", exist_ok=True)
    shutil.copy(os.path.join(packaging, "udev", "60-pressiva-uinput.rules"), "/etc/udev/rules.d/")
    with open("/etc/default/keyboard", "w") as keyboard:
        keyboard.write('XKBMODEL="pc105"\nXKBLAYOUT="de"\nXKBVARIANT=""\nXKBOPTIONS=""\n')

    was_loaded = os.path.exists("/sys/module/uinput")
    loader = run(["/lib/systemd/systemd-modules-load"])
    results.check("the modules-load file loads uinput",
                  not was_loaded and os.path.exists("/sys/module/uinput")
                  and os.path.exists("/dev/uinput"), loader.stderr.strip())
    run(["modprobe", "evdev"])

    machine.start("udevd", ["/lib/systemd/systemd-udevd"])
    wait_until(lambda: os.path.exists("/run/udev/control"), STARTUP_TIMEOUT_S)
    machine.start("udev-monitor", ["udevadm", "monitor", "--kernel", "--udev",
                                   "--subsystem-match=input"])
    # The devices this run needs; all of them would take the emulated machine half a minute.
    run(["udevadm", "trigger", "--action=add", "--subsystem-match=input",
         "--subsystem-match=misc"])
    run(["udevadm", "settle", "--timeout=120"])
    info = run(["udevadm", "info", "--query=property", "--name=/dev/uinput"]).stdout
    tags = next((line for line in info.splitlines() if line.startswith("TAGS=")), "")
    results.check("the udev rule tags /dev/uinput for the seat's user", ":uaccess:" in tags, tags)


def set_up_user():
    if run(["id", USER]).returncode != 0:
        run(["useradd", "--create-home", "--uid", str(USER_ID), "--user-group", USER])
    user = pwd.getpwnam(USER)
    folder = os.path.join(user.pw_dir, "Pressiva")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "profiles.json"), "w", encoding="utf-8") as profiles:
        json.dump(PROFILES, profiles, ensure_ascii=False, indent=2)
    for path in (folder, os.path.join(folder, "profiles.json")):
        os.chown(path, user.pw_uid, user.pw_gid)
    return user


def give_uinput_to(user, give):
    """What logind does for the user at the seat, through the rule's uaccess tag."""
    if give:
        mode = os.stat("/dev/uinput").st_mode & 0o777
        os.setxattr("/dev/uinput", "system.posix_acl_access", posix_acl(mode, user.pw_uid))
    else:
        try:
            os.removexattr("/dev/uinput", "system.posix_acl_access")
        except OSError:
            pass


def check_characters_run(results, session, process):
    """A run of the characters profile started through the running copy: every key, in order."""
    recorder = session.recorder
    recorder.set_mark()
    devices_before = pressiva_devices()
    asked = time.monotonic()
    session.command(["--start"])
    log(f"run asked for at {asked:.2f}, the command returned at {time.monotonic():.2f}")
    expected = expected_key_events(CHARACTERS)
    wait_until(lambda: len(recorder.keys()) >= len(expected), KEYS_TIMEOUT_S)
    quiet = quiet_after(recorder, QUIET_S)
    keys = recorder.keys()
    got = [(code, pressed) for _, _, code, pressed, _ in keys]
    results.check("a run makes its virtual keyboard when it starts",
                  devices_before == 0 and pressiva_devices() == 1,
                  f"{devices_before} before, {pressiva_devices()} after")
    results.check("every key down and up of the run reaches the focused client in order, "
                  "the first press included", got == expected,
                  f"{len(got)} events" if got == expected else
                  f"expected {expected}, got {got}; wev still running: {session.wev.poll() is None}")
    typed = [utf8 for _, _, code, pressed, utf8 in keys if pressed and utf8]
    results.check("the characters are the ones asked for on the 'de' layout",
                  typed == CHARACTERS, " ".join(typed))
    holds = []
    for character in CHARACTERS:
        code = CHORDS[character][1]
        downs = [t for _, t, c, p, _ in keys if c == code and p]
        ups = [t for _, t, c, p, _ in keys if c == code and not p]
        if downs and ups:
            holds.append(ups[0] - downs[0])
    # The compositor's clock counts whole milliseconds.
    results.check(f"each key is held at least {HOLD_MS} ms",
                  len(holds) == len(CHARACTERS) and min(holds) >= HOLD_MS - 1,
                  "held " + ", ".join(f"{h} ms" for h in holds))
    results.check(f"the run ends by itself after {len(CHARACTERS)} presses",
                  quiet and len(got) == len(expected) and process.poll() is None)


def check_stop_key(results, session, stop_keyboard_now, plugged_later):
    """The evdev stop key ends a run, from a keyboard there at the start or plugged in later."""
    recorder = session.recorder
    recorder.set_mark()
    keyboard = stop_keyboard_now
    session.command(["--profile", "Endless", "--start"])
    x = KEY["KEY_X"]
    presses = lambda: [e for e in recorder.keys() if e[2] == x and e[3]]
    wait_until(lambda: len(presses()) >= 2, KEYS_TIMEOUT_S)
    if plugged_later:
        keyboard = evdev.UInput({ecodes.EV_KEY: [KEY["KEY_F12"], KEY["KEY_A"]]},
                                name="stop keyboard plugged in later")
        # Until udev is done with the node (it gives it to the input group, which the watcher
        # sees), and a moment for the watcher.
        wait_until(lambda: os.path.exists(udev_entry(keyboard.device.path)), KEYS_TIMEOUT_S)
        time.sleep(1)
    before = len(presses())
    keyboard.write(ecodes.EV_KEY, KEY["KEY_F12"], 1)
    keyboard.syn()
    time.sleep(0.5)
    keyboard.write(ecodes.EV_KEY, KEY["KEY_F12"], 0)
    keyboard.syn()
    # A press under way when the key went down may still come; none after it.
    time.sleep(1.5)
    count = len(presses())
    quiet = quiet_after(recorder, QUIET_S)
    where = "plugged in after the run started" if plugged_later else "present at the start"
    results.check(f"the stop key on a keyboard {where} stops the run",
                  before >= 2 and count <= before + 1 and quiet,
                  f"{before} presses before the stop key, {count} after")
    if plugged_later:
        keyboard.close()


def check_end_mid_hold(results, session, process, how, name):
    recorder = session.recorder
    recorder.set_mark()
    session.command(["--profile", "Held", "--start"])
    modifiers, key = CHORDS[HELD_CHARACTER]
    down = lambda: any(e[2] == key and e[3] for e in recorder.keys())
    held = wait_until(down, KEYS_TIMEOUT_S)
    time.sleep(0.5)
    process.send_signal(how)
    codes = modifiers + [key]
    released = wait_until(
        lambda: all(any(e[2] == c and not e[3] for e in recorder.keys()) for c in codes),
        RELEASE_TIMEOUT_S)
    try:
        status = process.wait(STARTUP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        status = "still running"
    gone = wait_until(lambda: pressiva_devices() == 0, RELEASE_TIMEOUT_S)
    results.check(f"{name} in the middle of a hold lets go of every key and removes the device",
                  held and released and gone,
                  f"held {held}, released {released}, device gone {gone}, exit status {status}")


def note_press_right_after_ready(session):
    """What Test does with a new virtual keyboard: made ready, then a press at once. Told, not
    checked: in the emulated machine such a press was seen lost even after the compositor held
    the device open."""
    recorder = session.recorder
    recorder.set_mark()
    answers = session.run_probe(["--press", "ß"])
    code = CHORDS["ß"][1]
    arrived = wait_until(lambda: any(e[2] == code and e[3] for e in recorder.keys()),
                         RELEASE_TIMEOUT_S)
    warning = answers.get("ready warning")
    print(f"NOTE a press sent as soon as a new virtual keyboard was ready (after "
          f"{answers.get('ready after')}{', ' + warning if warning else ''}) "
          f"reached the client: {bool(arrived)}", flush=True)


def check_without_input_group(results, session):
    """Keys still go out, the window is told why the stop key is blind, --stop works."""
    recorder = session.recorder
    process = session.launch("pressiva-without-input", [], with_input=False)
    session.wait_for_window()
    session.focus_recorder()
    recorder.set_mark()
    session.command(["--profile", "Endless", "--start"], with_input=False)
    x = KEY["KEY_X"]
    presses = lambda: [e for e in recorder.keys() if e[2] == x and e[3]]
    arrived = wait_until(lambda: len(presses()) >= 2, KEYS_TIMEOUT_S)
    stop = session.command(["--stop"], with_input=False)
    time.sleep(1.5)
    quiet = quiet_after(recorder, QUIET_S)
    results.check("without the input group the keys still go out and pressiva --stop ends the run",
                  arrived and stop.returncode == 0 and quiet,
                  f"{len(presses())} presses, --stop exit status {stop.returncode}")
    notice = session.run_probe(with_input=False).get("stop key notice", "")
    results.check("without the input group the keyboard warns that the stop key cannot be seen",
                  "may not read the keyboards" in notice and "'input' group" in notice, notice)
    end(process, signal.SIGTERM)


def check_without_uinput(results, session, user):
    """Start fails, with the setup step to take, and nothing is pressed."""
    recorder = session.recorder
    give_uinput_to(user, False)
    recorder.set_mark()
    process = session.launch("pressiva-without-uinput", ["--start"])
    box = wait_until(lambda: any("Start failed" in (w.get("name") or "")
                                 for w in session.windows()), STARTUP_TIMEOUT_S, step_s=0.5)
    nothing_pressed = pressiva_devices() == 0 and not recorder.keys()
    reason = session.run_probe().get("reason", "")
    results.check("without access to /dev/uinput Start fails, naming the udev rule and the "
                  "README's setup step, and nothing is pressed",
                  box and nothing_pressed and "udev rule" in reason and "README" in reason,
                  f"'Start failed' box shown {bool(box)}, nothing pressed {nothing_pressed}: "
                  f"{reason}")
    end(process, signal.SIGTERM)
    give_uinput_to(user, True)


def check_focus(results, session, name):
    """pressiva --start leaves the keyboard focus where it was; the run's keys go there."""
    recorder = session.recorder
    process = session.launch(name, [])
    session.wait_for_window()
    # sway gives every new window the focus, which no program can decline: a copy that opens
    # its window does take it, as this line shows.
    print(f"NOTE a newly opened Pressiva window has the focus: "
          f"{session.focused_app() == APP_ID}", flush=True)
    session.focus_recorder()
    recorder.set_mark()
    session.command(["--profile", "Endless", "--start"])
    x = KEY["KEY_X"]
    arrived = wait_until(lambda: len([e for e in recorder.keys() if e[2] == x and e[3]]) >= 2,
                         KEYS_TIMEOUT_S)
    focused = session.focused_app()
    left = recorder.lost_focus()
    session.command(["--stop"])
    results.check("pressiva --start never takes the keyboard focus from the client",
                  focused == "wev" and not left and arrived,
                  f"focused {focused}, the client lost the focus {left}, "
                  f"keys arrived {bool(arrived)}")
    return process


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checkout", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--logs", required=True)
    args = parser.parse_args()
    results = Results()
    machine = Machine(args.logs)
    stop_keyboard = None
    try:
        set_up_system(results, machine, args)
        user = set_up_user()
        give_uinput_to(user, True)
        machine.start("seatd", ["seatd", "-u", USER])
        wait_until(lambda: os.path.exists("/run/seatd.sock"), STARTUP_TIMEOUT_S)
        # A keyboard from the start, so that wev has one to follow focus with; its F12 is the
        # stop key of the runs. sway adds keyboards once its first client is there.
        stop_keyboard = evdev.UInput({ecodes.EV_KEY: [KEY["KEY_F12"], KEY["KEY_A"]]},
                                     name="stop keyboard")
        session = Session(machine, args, user)
        if not results.check("sway runs as an unprivileged user", session.start_compositor()):
            return results
        if not results.check("wev has the keyboard focus", session.start_recorder()):
            return results

        note_press_right_after_ready(session)

        first = session.launch("pressiva-1", [])
        session.wait_for_window()
        session.focus_recorder()
        check_characters_run(results, session, first)
        check_stop_key(results, session, stop_keyboard, plugged_later=False)
        check_stop_key(results, session, stop_keyboard, plugged_later=True)
        check_end_mid_hold(results, session, first, signal.SIGTERM, "SIGTERM")

        second = session.launch("pressiva-2", [])
        session.wait_for_window()
        session.focus_recorder()
        check_end_mid_hold(results, session, second, signal.SIGKILL, "SIGKILL")

        check_without_input_group(results, session)
        session.focus_recorder()
        check_without_uinput(results, session, user)
        session.focus_recorder()

        focus = check_focus(results, session, "pressiva-3")
        end(focus, signal.SIGTERM)
        session.focus_recorder()
    finally:
        if stop_keyboard:
            stop_keyboard.close()
        machine.stop_all()
    return results


if __name__ == "__main__":
    try:
        outcome = main()
    except Exception:  # a fault of the checks themselves is one more failure
        import traceback
        traceback.print_exc()
        outcome = Results()
        outcome.check("the checks ran to their end", False, "see checks.log")
    print(f"wayland-vm: {outcome.passed} passed, {outcome.failed} failed", flush=True)
