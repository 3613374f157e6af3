#!/usr/bin/env python3
"""The checks of Pressiva's Wayland keyboard, run as root inside the test machine.

Sets up the machine as a Debian desktop would be (the project's modules-load file and udev
rule, udevd, seatd, sway as an unprivileged user on a headless output with libinput input),
keeps the project's key recorder focused to record every key that reaches a Wayland client,
and drives the real pressiva through its command line. Prints one PASS or FAIL line per check and a closing
"wayland-vm: N passed, M failed" line; everything it started is ended before it returns.
"""

import argparse
import glob
import grp
import json
import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import time
from collections import namedtuple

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
# The recorder's file is written here, in the machine's memory, and copied to the logs at the
# end: it is read while it grows, which the shared folder of the logs is not made for.
LOCAL_LOGS = "/tmp/pressiva-vm-logs"

# A key event that reached the recorder: the compositor's time in ms, the evdev code, down or
# up, and the character it typed.
Key = namedtuple("Key", "time code pressed text")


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
        self.local_files = []

    def log_path(self, name, local=False):
        return os.path.join(LOCAL_LOGS if local else self.logs, f"{name}.log")

    def start(self, name, args, user=None, groups=(), env=None, priority=0, local=False):
        """Starts `args` with its output in log_path(name, local): among the logs, or with
        `local` in the machine's memory, copied to the logs when all is stopped, and then its
        error output apart, in NAME-errors.log among the logs."""
        path = self.log_path(name, local)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if local:
            self.local_files.append(path)
        output = open(path, "ab")
        errors = open(self.log_path(f"{name}-errors"), "ab") if local else subprocess.STDOUT
        options = {}
        if user is not None:
            options = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": list(groups)}
        log(f"start {name}: {' '.join(args)}")
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=errors, env=env, start_new_session=True, **options)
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
        for path in self.local_files:
            if os.path.exists(path):
                shutil.copy(path, self.logs)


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


def pressiva_devices():
    with open("/proc/bus/input/devices") as devices:
        return devices.read().count(f'N: Name="{DEVICE_NAME}"')


class KeyRecorder:
    """The project's key recorder (tests/keyboard/linux/wayland_key_recorder), focused, writing one JSON
    line per event of its window to a file."""

    APP_ID = "wayland_key_recorder"

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def events(self):
        """Every event so far, as the recorder wrote it; a line still being written is left for
        the next look."""
        try:
            with open(self.path, encoding="utf-8") as output:
                text = output.read()
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in text.split("\n")[:-1] if line]

    def new_events(self):
        return self.events()[self.mark:]

    def keys(self):
        """The key events since the mark, the client's own key repeat left out: (time_ms, evdev
        code, pressed, text)."""
        return [Key(e["time"], e["scan"] - XKB_KEYCODE_OFFSET, e["event"] == "press", e["text"])
                for e in self.new_events()
                if e["event"] in ("press", "release") and not e["repeat"]]

    def lost_focus(self):
        """Whether the window lost the keyboard focus since the mark."""
        return any(e["event"] == "inactive" for e in self.new_events())

    def is_active(self):
        moves = [e["event"] for e in self.events() if e["event"] in ("active", "inactive")]
        return moves[-1:] == ["active"]

    def set_mark(self):
        self.mark = len(self.events())


class Session:
    """sway with the key recorder focused, and pressiva launched as the seat's user."""

    def __init__(self, machine, args, user):
        self.machine = machine
        self.args = args
        self.user = user
        self.runtime = f"/run/user/{user.pw_uid}"
        self.input_gid = grp.getgrnam("input").gr_gid
        self.pressiva = os.path.join(args.build, "src", "app", "pressiva")
        self.probe = os.path.join(args.build, "tests", "keyboard", "linux", "wayland_keyboard_probe")
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": user.pw_dir,
            "USER": user.pw_name,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "wayland",
        }
        self.recorder_program = os.path.join(args.build, "tests", "keyboard", "linux", "wayland_key_recorder")
        self.recorder = KeyRecorder(machine.log_path("recorder", local=True))

    def start_compositor(self):
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
        env = dict(self.env, WLR_BACKENDS="headless,libinput", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman", LIBSEAT_BACKEND="seatd")
        config = os.path.join(self.args.checkout, "scripts", "wayland-vm", "sway.config")
        # The compositor and the recorder come first on the machine's two processors: a
        # Wayland client that falls behind reading its events (while a starting Qt program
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

    def start_recorder(self, keyboard):
        """Starts the recorder and waits until it has the focus and a key typed on `keyboard`
        reaches it. sway adds the keyboards there are only once its first client is there, and
        sets the focus again for each: a keyboard made before that is done meets a session that
        is not yet set up."""
        self.recorder_process = self.machine.start(
            "recorder", [self.recorder_program], self.user, env=self.env, priority=PRIORITY,
            local=True)
        if not wait_until(self.recorder_has_focus, STARTUP_TIMEOUT_S, step_s=0.5):
            return False
        a = KEY["KEY_A"]

        def typed():
            for pressed in (1, 0):
                keyboard.write(ecodes.EV_KEY, a, pressed)
                keyboard.syn()
            return wait_until(
                lambda: any(k.code == a and not k.pressed for k in self.recorder.keys()), 1)

        return (wait_until(typed, STARTUP_TIMEOUT_S, step_s=0) and
                wait_until(self.recorder_has_focus, STARTUP_TIMEOUT_S, step_s=0.5))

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
        """As sway and the recorder itself say."""
        return self.focused_app() == KeyRecorder.APP_ID and self.recorder.is_active()

    def focus_recorder(self):
        run(["swaymsg", f'[app_id="{KeyRecorder.APP_ID}"] focus'], env=self.env,
            user=self.user.pw_uid)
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
    got = [(key.code, key.pressed) for key in keys]
    results.check("a run makes its virtual keyboard when it starts",
                  devices_before == 0 and pressiva_devices() == 1,
                  f"{devices_before} before, {pressiva_devices()} after")
    results.check("every key down and up of the run reaches the focused client in order, "
                  "the first press included", got == expected,
                  f"{len(got)} events" if got == expected else
                  f"expected {expected}, got {got}; the recorder still running: "
                  f"{session.recorder_process.poll() is None}")
    typed = [key.text for key in keys if key.pressed and key.text]
    results.check("the characters are the ones asked for on the 'de' layout",
                  typed == CHARACTERS, " ".join(typed))
    holds = []
    for character in CHARACTERS:
        code = CHORDS[character][1]
        downs = [key.time for key in keys if key.code == code and key.pressed]
        ups = [key.time for key in keys if key.code == code and not key.pressed]
        if downs and ups:
            holds.append(ups[0] - downs[0])
    # The compositor's clock counts whole milliseconds.
    results.check(f"each key is held at least {HOLD_MS} ms",
                  len(holds) == len(CHARACTERS) and min(holds) >= HOLD_MS - 1,
                  "held " + ", ".join(f"{h} ms" for h in holds))
    results.check(f"the run ends by itself after {len(CHARACTERS)} presses",
                  quiet and len(got) == len(expected) and process.poll() is None)


def held_by_pressiva(node):
    """Whether a pressiva process has the device node `node` open."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                if comm.read().strip() != "pressiva":
                    continue
            fds = f"/proc/{pid}/fd"
            if any(os.readlink(os.path.join(fds, fd)) == node for fd in os.listdir(fds)):
                return True
        except OSError:
            continue  # ended meanwhile
    return False


def check_stop_key(results, session, stop_keyboard_now, plugged_later):
    """The evdev stop key ends a run, from a keyboard there at the start or plugged in later."""
    recorder = session.recorder
    recorder.set_mark()
    keyboard = stop_keyboard_now
    session.command(["--profile", "Endless", "--start"])
    x = KEY["KEY_X"]
    presses = lambda: [e for e in recorder.keys() if e.code == x and e.pressed]
    wait_until(lambda: len(presses()) >= 2, KEYS_TIMEOUT_S)
    if plugged_later:
        keyboard = evdev.UInput({ecodes.EV_KEY: [KEY["KEY_F12"], KEY["KEY_A"]]},
                                name="stop keyboard plugged in later")
        # Until pressiva's watcher has the new keyboard open: it opens it once udev has given
        # the node to the input group, which takes a while on a loaded machine.
        wait_until(lambda: held_by_pressiva(keyboard.device.path), KEYS_TIMEOUT_S)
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
    down = lambda: any(e.code == key and e.pressed for e in recorder.keys())
    held = wait_until(down, KEYS_TIMEOUT_S)
    time.sleep(0.5)
    process.send_signal(how)
    codes = modifiers + [key]
    released = wait_until(
        lambda: all(any(e.code == c and not e.pressed for e in recorder.keys()) for c in codes),
        RELEASE_TIMEOUT_S)
    try:
        status = process.wait(STARTUP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        status = "still running"
    gone = wait_until(lambda: pressiva_devices() == 0, RELEASE_TIMEOUT_S)
    results.check(f"{name} in the middle of a hold lets go of every key and removes the device",
                  held and released and gone,
                  f"held {held}, released {released}, device gone {gone}, exit status {status}")


def led_values_waiting(fd):
    """Reads every input event waiting on the non-blocking `fd`; whether one was an LED value."""
    size = struct.calcsize("llHHi")
    led = False
    while True:
        try:
            data = os.read(fd, size * 16)
        except BlockingIOError:
            return led
        if not data:
            return led
        led = led or any(struct.unpack_from("llHHi", data, offset)[2] == ecodes.EV_LED
                         for offset in range(0, len(data) - size + 1, size))


def check_compositor_sets_leds(results):
    """The sign a new virtual keyboard waits for: the compositor sets the lock lights of each
    keyboard it adds. The device starts with them lit, so the kernel hands the compositor's
    setting back through the uinput descriptor."""
    leds = [ecodes.LED_NUML, ecodes.LED_CAPSL, ecodes.LED_SCROLLL]
    device = evdev.UInput({ecodes.EV_KEY: [KEY["KEY_A"]], ecodes.EV_LED: leds},
                          name="LED watch keyboard")
    try:
        os.set_blocking(device.fd, False)
        for led in leds:
            device.write(ecodes.EV_LED, led, 1)
        device.syn()
        led_values_waiting(device.fd)  # the kernel hands back these values themselves
        started = time.monotonic()
        seen = wait_until(lambda: led_values_waiting(device.fd), RELEASE_TIMEOUT_S, step_s=0.01)
        results.check("sway sets the lock lights of a keyboard it adds",
                      seen, f"after {time.monotonic() - started:.2f} s")
    finally:
        device.close()


def check_press_right_after_ready(results, session):
    """What Test does with a new virtual keyboard: made ready, then a press and its release at
    once, with no interval to hide a wait that ended too early."""
    recorder = session.recorder
    recorder.set_mark()
    answers = session.run_probe(["--press", "ß"])
    code = CHORDS["ß"][1]
    wait_until(lambda: len(recorder.keys()) >= 2, RELEASE_TIMEOUT_S)
    got = [(key.code, key.pressed) for key in recorder.keys()]
    warning = answers.get("ready warning", "")
    results.check("a Test press sent as soon as a new virtual keyboard is ready reaches the "
                  "client, down and up",
                  got == [(code, True), (code, False)] and not warning and "error" not in answers,
                  f"ready after {answers.get('ready after')}, warning '{warning}', "
                  f"error '{answers.get('error', '')}', got {got}")


def check_without_input_group(results, session):
    """Keys still go out, the window is told why the stop key is blind, --stop works."""
    recorder = session.recorder
    process = session.launch("pressiva-without-input", [], with_input=False)
    session.wait_for_window()
    session.focus_recorder()
    recorder.set_mark()
    session.command(["--profile", "Endless", "--start"], with_input=False)
    x = KEY["KEY_X"]
    presses = lambda: [e for e in recorder.keys() if e.code == x and e.pressed]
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
    arrived = wait_until(
        lambda: len([e for e in recorder.keys() if e.code == x and e.pressed]) >= 2,
        KEYS_TIMEOUT_S)
    focused = session.focused_app()
    left = recorder.lost_focus()
    session.command(["--stop"])
    results.check("pressiva --start never takes the keyboard focus from the client",
                  focused == KeyRecorder.APP_ID and not left and arrived,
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
        # A keyboard from the start, so that the seat has one when the recorder comes; its F12
        # is the stop key of the runs. sway adds keyboards once its first client is there.
        stop_keyboard = evdev.UInput({ecodes.EV_KEY: [KEY["KEY_F12"], KEY["KEY_A"]]},
                                     name="stop keyboard")
        session = Session(machine, args, user)
        if not results.check("sway runs as an unprivileged user", session.start_compositor()):
            return results
        if not results.check("the key recorder has the keyboard focus and gets the keys of the "
                             "keyboard there is",
                             session.start_recorder(stop_keyboard)):
            return results

        check_press_right_after_ready(results, session)
        check_compositor_sets_leds(results)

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
