#!/usr/bin/env python3
"""Search as you type in the real program, on an X display of its own,
against a bare Qt program doing the same search in the same run.

Both programs get the same database (a copy of the given file, for example
the generated workspace of bench_search, 100,000 pages and 1,000,000
blocks): the real program opens it as its workspace, and Ctrl+K opens its
quick search; the bare program (bench_bare_search_window) is a field above
a list that runs the bare full-text statement after the same pause.

Each key is sent with XTest, one at a time, after the program went quiet:
QUIET_S seconds without damage to its window (but the caret's) and with
less than IDLE_CPU_S of CPU time (a program that searches on its UI thread
draws nothing meanwhile, and is not done).
Its time runs from the key's press to the X server's damage reports of the
program's window (XDamage), the field caret's blinking left out: "echo" is
the first damage (the field shows the letter); "results" the first damage
after the pause, at least RESULTS_HEIGHT pixels tall, from which on the
results list holds the pixels it shows once the program is quiet (XGetImage
at each such damage; the list is where a first query's tall repaints meet,
without the scroll bar's strip): a repaint that only shows the search as
running does not count. A key whose results were not repainted has none;
(n) counts the keys that had one. "settled" is the last damage before the
program went quiet (what follows the results, such as the scroll bar
fading in, included). Both programs wait 150 ms after the last change
before they search, so "results" holds that pause; "- pause" is its p95
without it.

Queries: every prefix of six typed words (one query per key, grouped by its
length in characters), and the last key of a common word, a rare word, two
words, a substring and a two-character CJK query (typed up to that key, then
timed). A warm-up round first, then ROUNDS timed rounds; p50 and p95 per
group. The figures are printed with the machine's load (os.getloadavg).
The filters of the quick search (collection, edit time) are chips, not
keys, and are not part of this run.

VELLUMO_RUN_VERBOSE=1 prints every key's times on stderr as they come, =2
every damaged rectangle too.
It needs Xvfb, xdotool and sqlite3 (tools/setup installs them) and the X
libraries libX11, libXtst and libXdamage.

Usage: search_x11_run.py <vellumo program> <bench_bare_search_window> <database> [ROUNDS]
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "editor"))

from keystroke_x11_run import Damage, library, percentile  # noqa: E402
from newcomer_run import Display, Program, Run, RunFailed, wait_for  # noqa: E402

TYPED = ["meeting", "garden", "Straße", "réunion", "проект", "budget"]
LAST_KEY = [("common word", "garden"), ("rare word", "zephyrine"), ("two words", "garden plan"),
            ("substring", "eetin"), ("CJK, 2 characters", "東京")]
PAUSE_S = 0.150
QUIET_S = 0.4
# Damage this narrow is the field's caret blinking, not a repaint.
CARET_WIDTH = 12
# A repaint of the results list is at least this tall; the field and the
# progress line above the list are less.
RESULTS_HEIGHT = 150
# The right edge of the results list that its scroll bar covers.
SCROLL_BAR_STRIP = 16
# CPU time below this within QUIET_S is a program at rest (its timers).
IDLE_CPU_S = 0.005
VERBOSE = int(os.environ.get("VELLUMO_RUN_VERBOSE", "0") or 0)


def map_keys(display_name, characters):
    """Keycodes for every character of the queries: keysyms the keyboard map
    lacks are put on spare keycodes once, before any program starts, so that
    no key sent later changes the map."""
    x11 = library("X11")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RunFailed(f"cannot open the display {display_name}")

    def code_of(name):
        return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))

    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    per = ctypes.c_int()
    table = x11.XGetKeyboardMapping(display, low.value, high.value - low.value + 1, ctypes.byref(per))
    spare = [code for code in range(low.value, high.value + 1)
             if not any(table[(code - low.value) * per.value + i] for i in range(per.value))]
    x11.XFree(table)
    codes = {"BackSpace": code_of("BackSpace"), " ": code_of("space")}
    for character in sorted(set(characters) - {" "}):
        if character.isascii() and character.isalpha() and character.islower():
            codes[character] = code_of(character)
            continue
        if not spare:
            raise RunFailed("the keyboard map has no spare keycode left")
        code = spare.pop()
        keysym = 0x01000000 + ord(character)
        x11.XChangeKeyboardMapping(display, code, 2, (ctypes.c_ulong * 2)(keysym, keysym), 1)
        codes[character] = code
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return codes


class Keys:
    """Keys sent with XTest on a window's damage connection."""

    def __init__(self, damage, codes):
        self.x11, self.xtest, self.display, self.codes = damage.x11, damage.xtest, damage.display, codes

    def press(self, key):
        code = self.codes[key]
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        return code

    def release(self, code):
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


class Pixels:
    """A rectangle of a window's pixels, hashed (XGetImage)."""

    ALL_PLANES = ctypes.c_ulong(-1).value
    Z_PIXMAP = 2

    def __init__(self, damage):
        self.x11, self.display, self.window = damage.x11, damage.display, damage.window
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]

    def hash(self, box):
        x, y, width, height = box
        image = self.x11.XGetImage(self.display, self.window, x, y, width, height, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return None
        # struct XImage: width, height, xoffset, format (ints), then the data
        # pointer; bytes_per_line is the int at offset 44 (x86-64).
        data = ctypes.c_void_p.from_address(image + 16).value
        bytes_per_line = ctypes.c_int.from_address(image + 44).value
        value = hash(ctypes.string_at(data, bytes_per_line * height))
        self.x11.XFree(data)
        self.x11.XFree(image)
        return value


def cpu_seconds(pid):
    """The CPU time all threads of the process ran, from the scheduler's own
    accounting."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9


class Watch:
    """A program's window damage and CPU time. It is quiet once QUIET_S
    passed with no damage but the caret's and less than IDLE_CPU_S of CPU
    time: a program that searches on its UI thread draws nothing meanwhile,
    and is not done."""

    def __init__(self, damage, pid, pixels):
        self.damage, self.pid, self.pixels = damage, pid, pixels

    def follow(self, since, on_rect=None, timeout=120):
        """Reports each damage after `since` (perf_counter seconds) to
        `on_rect` until quiet; returns the time of the last one or None."""
        last = None
        cpu = [(time.perf_counter(), cpu_seconds(self.pid))]
        deadline = since + timeout
        while time.perf_counter() < deadline:
            for rect in self.damage.rectangles(0.02):
                if rect[3] > CARET_WIDTH:
                    last = rect[0]
                    if on_rect:
                        on_rect(rect)
            now = time.perf_counter()
            cpu.append((now, cpu_seconds(self.pid)))
            while len(cpu) > 2 and cpu[1][0] <= now - QUIET_S:
                cpu.pop(0)
            calm_from = last if last is not None else since
            if now - calm_from >= QUIET_S and cpu[0][0] <= now - QUIET_S and cpu[-1][1] - cpu[0][1] < IDLE_CPU_S:
                return last
        raise RunFailed("the program never went quiet")


def timed_key(watch, keys, key, box=None):
    """(echo, results, settled) in seconds for one key: its first damage;
    the results repaint (below); and the last damage before the program went
    quiet. The results repaint is the first damage after the pause, at
    least RESULTS_HEIGHT pixels tall, from which on the results list `box`
    (x, y, width, height in the window) holds its final pixels; none when
    nothing that tall was repainted."""
    damage = watch.damage
    damage.xdamage.XDamageSubtract(damage.display, damage.damage, 0, 0)
    damage.x11.XSync(damage.display, 0)
    start = time.perf_counter()
    # Released at once: a key held down while the window is watched would
    # repeat.
    keys.release(keys.press(key))
    first = []
    repaints = []  # (seconds after the key, the list's pixels then)

    def on_rect(rect):
        at, x, y, width, height = rect
        if VERBOSE > 1:
            print(f"  {(at - start) * 1000:7.1f} ms: {width}x{height} at {x},{y}", file=sys.stderr)
        if not first:
            first.append(at - start)
        if at - start >= PAUSE_S and height >= RESULTS_HEIGHT:
            repaints.append((at - start, watch.pixels.hash(box) if box else None, (x, y, width, height)))

    last = watch.follow(start, on_rect)
    if last is None:
        raise RunFailed(f"no frame followed the key {key!r}")
    results = None
    if repaints:
        final = watch.pixels.hash(box) if box else None
        results = repaints[-1][0]
        for at, pixels, _ in reversed(repaints):
            if pixels != final:
                break
            results = at
    if VERBOSE:
        shown = "unchanged" if results is None else f"{results * 1000:.1f} ms"
        print(f"key {key!r}: echo {first[0] * 1000:.1f} ms, results {shown}, settled {(last - start) * 1000:.1f} ms",
              file=sys.stderr)
    return first[0], results, last - start, [rect for _, _, rect in repaints]


def clear_field(watch, keys, length):
    for _ in range(length):
        keys.release(keys.press("BackSpace"))
        time.sleep(0.02)
    watch.follow(time.perf_counter())


def one_round(watch, keys, figures, box):
    def add(group, times):
        for kept, value in zip(figures.setdefault(group, ([], [], [])), times[:3]):
            if value is not None:
                kept.append(value)

    for word in TYPED:
        for i, character in enumerate(word):
            add(f"typed, {i + 1} character{'s' if i else ''}", timed_key(watch, keys, character, box))
        clear_field(watch, keys, len(word))
    for name, query in LAST_KEY:
        for character in query[:-1]:
            keys.release(keys.press(character))
            time.sleep(0.02)
        watch.follow(time.perf_counter())
        add(name, timed_key(watch, keys, query[-1], box))
        clear_field(watch, keys, len(query))


def measure(display, program, codes, rounds, opening=()):
    """A warm-up round, then `rounds` timed ones, on the started program's
    window once the key combinations `opening` (xdotool's names) showed the
    search field."""
    damage = Damage(display.name, program.window)
    keys = Keys(damage, codes)
    watch = Watch(damage, program.process.pid, Pixels(damage))
    program.focus()
    watch.follow(time.perf_counter())
    for combo in opening:
        program.keys(combo)
        watch.follow(time.perf_counter())
    box = list_box(watch, keys)
    one_round(watch, keys, {}, box)
    figures = {}
    for _ in range(rounds):
        one_round(watch, keys, figures, box)
    return figures


def list_box(watch, keys):
    """Where the results list is: what every tall repaint after the pause
    of a first query's key covers, without the scroll bar's strip at its
    right edge (it fades in and out on its own)."""
    rects = timed_key(watch, keys, TYPED[0][0])[3]
    clear_field(watch, keys, 1)
    if not rects:
        raise RunFailed("the first query repainted no results list")
    left = max(x for x, _, _, _ in rects)
    top = max(y for _, y, _, _ in rects)
    right = min(x + width for x, _, width, _ in rects) - SCROLL_BAR_STRIP
    bottom = min(y + height for _, y, _, height in rects)
    if right <= left or bottom <= top:
        raise RunFailed(f"the results list was not found in {rects}")
    return left, top, right - left, bottom - top


def ours(program_path, display, codes, database, rounds):
    home = Path(tempfile.mkdtemp(prefix="vellumo-search-"))
    try:
        (home / "data" / "Vellumo").mkdir(parents=True)
        shutil.copyfile(database, home / "data" / "Vellumo" / "vellumo.sqlite")
        run = Run(program_path, display, home)
        program = run.start()
        wait_for("the database", run.database_ready)
        figures = measure(display, program, codes, rounds, opening=("ctrl+k",))
        program.close()
        return figures
    finally:
        shutil.rmtree(home, ignore_errors=True)


def bare(program_path, display, codes, database, rounds):
    home = Path(tempfile.mkdtemp(prefix="vellumo-bare-search-"))
    try:
        copy = home / "workspace.sqlite"
        shutil.copyfile(database, copy)
        program = BareProgram(program_path, copy, display, home)
        figures = measure(display, program, codes, rounds)
        program.kill()
        return figures
    finally:
        shutil.rmtree(home, ignore_errors=True)


class BareProgram(Program):
    """The bare program, started with its database as its argument; the
    rest (its window, xdotool, ending it) is Program's. Program's own start
    runs the real program's way, without arguments, so it is not called."""

    def __init__(self, path, database, display, home):  # pylint: disable=super-init-not-called
        self.display = display
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home), "DISPLAY": display.name,
                    "QT_QPA_PLATFORM": "xcb", "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8",
                    "XDG_RUNTIME_DIR": str(home / "runtime")}
        (home / "runtime").mkdir(mode=0o700, exist_ok=True)
        self.log = open(home / "program.log", "ab")
        self.process = subprocess.Popen([path, str(database)], env=self.env, stdout=self.log, stderr=self.log)
        self.window = wait_for("the bare window", self.find_window)


def report(name, figures):
    print(f"  {name}:")
    print(f"    {'query':22s} {'keys':>4s} {'echo p50':>8s} {'p95':>6s}   {'results p50':>11s} {'p95':>6s}"
          f" {'- pause':>7s} {'(n)':>5s}   {'settled p50':>11s} {'p95':>6s}")
    for group, (echo, results, settled) in figures.items():
        e, r, t = ([v * 1000 for v in values] for values in (echo, results, settled))
        shown = (f"{percentile(r, 0.5):11.1f} {percentile(r, 0.95):6.1f} {percentile(r, 0.95) - PAUSE_S * 1000:7.1f}"
                 if r else f"{'-':>11s} {'-':>6s} {'-':>7s}")
        print(f"    {group:22s} {len(e):4d} {percentile(e, 0.5):8.1f} {percentile(e, 0.95):6.1f}   {shown} {len(r):5d}"
              f"   {percentile(t, 0.5):11.1f} {percentile(t, 0.95):6.1f}")


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    program_path, bare_path, database = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    if not database.exists():
        print(f"no database at {database}", file=sys.stderr)
        return 2
    display = Display(os.environ.get("VELLUMO_X_DISPLAY"))
    characters = "".join(TYPED) + "".join(query for _, query in LAST_KEY)
    try:
        codes = map_keys(display.name, characters)
        load_before = os.getloadavg()
        figures_ours = ours(program_path, display, codes, database, rounds)
        figures_bare = bare(bare_path, display, codes, database, rounds)
        load = os.getloadavg()
        print(f"Search as you type, key event to the repainted window (XTest and XDamage), {rounds} rounds, "
              f"load {load_before[0]:.1f} before, {load[0]:.1f} {load[1]:.1f} after; ms:")
        report("Vellumo (quick search)", figures_ours)
        report("bare (QLineEdit, QListView, bare full-text statement on the UI thread)", figures_bare)
        return 0
    except RunFailed as failure:
        print(f"search run failed: {failure}", file=sys.stderr)
        return 1
    finally:
        display.close()


if __name__ == "__main__":
    sys.exit(main())
