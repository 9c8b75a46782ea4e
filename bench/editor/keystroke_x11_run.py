#!/usr/bin/env python3
"""Keystroke latency in the real program, on an X display of its own.

Each key is sent with XTest, and its time runs until the X server reports
the first damage of the program's window after it (XDamage): the key
event to the repainted window, as the user sees it. Damage wholly within
the right edge (the scroll bar, which the later parts of a long page
redraw) does not count as the key's frame.

  1. Pages of 50, 20,000 and 5,000 blocks are made with Ctrl+N and a paste
     of as many Markdown paragraphs (xclip), and saved (read back with the
     sqlite3 tool).
  2. On each page, shown right after its paste, the caret goes to about
     its middle (Ctrl+Home, then Page Down for half the page) and KEYS keys
     (a letter, then Backspace, in turn) are sent one at a time, each after
     the window went quiet: p50 and p95 per page.
  3. The program is closed, its saved reading positions are removed (so that
     the page opens with its first part and gets the rest on later turns, as
     a page opened for the first time), and it is started again: it opens
     the last page (5,000 blocks) in its tab. As soon as the window has drawn the page's text
     (the first damage where it goes, once the window's title names the
     page), a click places the caret and one letter is typed: the first key
     after opening, repeated RESTARTS times.

The figures are printed with the machine's load (os.getloadavg). It needs
Xvfb, xdotool, xclip and sqlite3 (tools/setup installs them) and the X
libraries libX11, libXtst and libXdamage.

  4. The baseline, on the same display in the same run: a bare QTextEdit
     in a window of the program's size (bench_bare_text_edit_window, next
     to the program in the build: bench/editor/) is given the same
     paragraphs as plain text, wrapped at the width of the program's text
     column (its typed line's damage, less the blocks' padding) in the
     page's font size, and steps 2 and 3 are done to it (started afresh for
     each first key). Each figure is printed beside the bare
     one, with their ratio.

Usage: keystroke_x11_run.py <path to the vellumo program> [KEYS] [RESTARTS] [BARE PROGRAM]
(the bare program's default: bench/editor/bench_bare_text_edit_window in the
program's build folder)
"""

import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))

from newcomer_run import Display, Run, RunFailed, wait_for  # noqa: E402


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", XRectangle), ("geometry", XRectangle)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


def library(name):
    path = ctypes.util.find_library(name)
    if not path:
        raise RunFailed(f"lib{name} is not installed")
    return ctypes.CDLL(path)


class Damage:
    """The damage reports of one window, and keys sent with XTest."""

    REPORT_RAW_RECTANGLES = 0
    # Damage that lies wholly this close to the window's right edge is the
    # scroll bar's.
    SCROLL_BAR_STRIP = 24
    # A blinking caret's damage is this narrow or narrower.
    CARET_WIDTH = 8
    # How far from a click the line it placed the caret on may start.
    LINE_REACH = 24
    # The tallest drawing of a line typed on (a wrapped paragraph).
    LINE_AREA = 100

    def __init__(self, display_name, window):
        self.x11 = library("X11")
        self.xtest = library("Xtst")
        self.xdamage = library("Xdamage")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XFlush", "XPending", "XSync"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RunFailed(f"cannot open the display {display_name}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RunFailed("the X server has no DAMAGE extension")
        self.notify_type = event_base.value  # XDamageNotify is the extension's first event
        self.window = int(window)
        self.damage = self.xdamage.XDamageCreate(self.display, self.window, self.REPORT_RAW_RECTANGLES)
        self.x11.XSync(self.display, 0)
        self.width = None
        self.widths = []  # of each key's frame

    def rectangles(self, timeout):
        """The damaged rectangles reported within `timeout` seconds, as
        (seconds from now, x, y, width, height); returns at the first batch."""
        deadline = time.perf_counter() + timeout
        found = []
        event = XEvent()
        while time.perf_counter() < deadline:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == self.notify_type:
                    area = event.damage.area
                    found.append((time.perf_counter(), area.x, area.y, area.width, area.height))
                    self.width = event.damage.geometry.width
            if found:
                self.xdamage.XDamageSubtract(self.display, self.damage, 0, 0)
                return found
            time.sleep(0.0002)
        return found

    def quiet(self, for_seconds=0.25, timeout=30):
        """Waits until the window has had no damage for `for_seconds`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.rectangles(for_seconds):
                return
        raise RunFailed("the window never went quiet")

    def first_frame_at(self, x, y, timeout=30):
        """Waits for the first damage that covers the point (x, y) of the window."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            for _, left, top, width, height in self.rectangles(deadline - time.perf_counter()):
                if left <= x < left + width and top <= y < top + height:
                    return
        raise RunFailed("the page was never drawn")

    def key_to_frame(self, keysym, timeout=5, at=None):
        """Seconds from the key's press to the first damage of the page
        (not the scroll bar's alone, at the right edge); with `at` (the point of the
        window clicked to place the caret), to the first damage wider than a
        caret at or next to it, or no taller than a paragraph: the line typed
        on, while other parts of the window (a page still coming in) may be
        drawn as well. A drawing of the whole window that was under way when
        the key came covers the point too: right after opening, the figure
        can be early by up to one frame."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))
        self.xdamage.XDamageSubtract(self.display, self.damage, 0, 0)
        self.x11.XSync(self.display, 0)
        start = time.perf_counter()
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        deadline = start + timeout
        seen = None
        while seen is None and time.perf_counter() < deadline:
            for when, x, y, width, height in self.rectangles(deadline - time.perf_counter()):
                if at is not None:
                    # The click may fall between two blocks, whose
                    # drawing then begins a little above or below it; and
                    # what loads above the page (the header's parts) may
                    # move the line since: a drawing a few lines tall
                    # elsewhere in the page is the line too.
                    gap = max(y - at[1], at[1] - (y + height - 1), 0)
                    near = x <= at[0] < x + width and gap <= self.LINE_REACH
                    line = height <= self.LINE_AREA and x < self.width - self.SCROLL_BAR_STRIP
                    covers = (near or line) and width > self.CARET_WIDTH
                else:
                    covers = self.width is None or x < self.width - self.SCROLL_BAR_STRIP
                if covers:
                    seen = when
                    self.widths.append(width)
                    break
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        if seen is None:
            raise RunFailed(f"no frame followed the key {keysym}")
        return seen - start


def markdown(blocks, title):
    lines = [f"Paragraph {i} of {title} holds a sentence of ordinary words, **bold** and a [link](https://example.com/{i})."
             for i in range(blocks)]
    return "\n".join(lines) + "\n"


# The page's blocks: their left and right padding, and the font size.
BLOCK_PADDING = 20
PAGE_FONT_PX = 16


def plain_text(blocks, title):
    """The page's text, for the bare QTextEdit: a pasted plain-text line is
    one paragraph that keeps its "**" and "[...](...)" as typed characters,
    so the page holds exactly the pasted lines."""
    return markdown(blocks, title)


class Bare:
    """The bare QTextEdit window (bench_bare_text_edit_window) with the same
    text, the size of the program's window and its column's line width and
    font size, on the same display."""

    def __init__(self, path, env, blocks, title, size):
        self.env = env
        self.text = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        self.text.write(plain_text(blocks, title))
        self.text.close()
        self.process = subprocess.Popen([path, self.text.name, *(str(value) for value in size)], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for("the bare window", self.find_window)

    def find_window(self):
        if self.process.poll() is not None:
            raise RunFailed(f"the bare window's program ended early with {self.process.returncode}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RunFailed(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def position(self):
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines()
                      if "=" in line)
        return int(values["X"]), int(values["Y"])

    def keys(self, *combos):
        for combo in combos:
            self.xdotool("key", "--clearmodifiers", combo)
            time.sleep(0.15)

    def close(self):
        self.process.terminate()
        self.process.wait(30)
        os.unlink(self.text.name)


def window_size(program):
    values = dict(line.split("=", 1) for line in program.xdotool("getwindowgeometry", "--shell", program.window).splitlines()
                  if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def block_count(run, title):
    rows = run.sql("SELECT COUNT(*) AS n FROM blocks b JOIN pages p ON p.uid = b.page_uid "
                   f"WHERE p.title = '{title}' AND p.trashed_at IS NULL")
    return rows[0]["n"] if rows else 0


def make_page(run, program, title, blocks):
    program.focus()
    program.keys("ctrl+n")
    time.sleep(1.0)
    program.type(title)
    program.keys("Return")
    time.sleep(0.5)
    with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as text:
        text.write(markdown(blocks, title))
    subprocess.run(["xclip", "-selection", "clipboard", "-i", text.name], env=program.env, check=True)
    os.unlink(text.name)
    time.sleep(0.3)
    program.keys("ctrl+v")
    # The page's own empty first paragraph takes the first pasted one; the
    # last part of the paste lands with an empty paragraph after it.
    wait_for(f"the {blocks} blocks of {title!r} saved", lambda: block_count(run, title) >= blocks, timeout=300)
    settled = [block_count(run, title)]

    def stable():
        time.sleep(1.0)
        settled.append(block_count(run, title))
        return settled[-1] == settled[-2]

    wait_for(f"the paste into {title!r} landed", stable, timeout=300)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def type_keys(damage, program, count, blocks):
    # About the middle of the page: a screen shows some thirty blocks.
    program.keys("ctrl+Home")
    pages = blocks // 2 // 30
    if pages:
        program.xdotool("key", "--clearmodifiers", "--repeat", str(pages), "--delay", "20", "Next")
    program.keys("Down", "End")
    damage.quiet()
    times = []
    for i in range(count):
        times.append(damage.key_to_frame("x" if i % 2 == 0 else "BackSpace"))
        damage.quiet(0.05)
    return times


def page_area_point(program):
    geometry = program.xdotool("getwindowgeometry", "--shell", program.window)
    values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
    # Right of the sidebar, a few lines under the page's title.
    return int(values["X"]) + int(int(values["WIDTH"]) * 0.62), int(values["Y"]) + int(int(values["HEIGHT"]) * 0.42)


def click_at(window, x, y):
    # A move with --sync to where the pointer already is waits until it
    # times out: the pointer leaves the point first.
    window.xdotool("mousemove", str(x + 40), str(y + 40))
    window.xdotool("mousemove", "--sync", str(x), str(y))
    window.xdotool("click", "1")


def first_key(window, damage):
    """Right after the window drew the page's text: a click, then one
    letter, timed to the first drawing of the line it went into."""
    x, y = page_area_point(window)
    wx, wy = window.position()
    damage.first_frame_at(x - wx, y - wy)
    click_at(window, x, y)
    damage.rectangles(0.05)
    return damage.key_to_frame("x", at=(x - wx, y - wy))


def bare_figures(path, env, size, display, keys, restarts):
    """The same keys typed into the bare QTextEdit with the same text, and
    its first key after opening the 5,000-block text."""
    figures = {}
    for title, blocks in (("Fifty", 50), ("Twenty thousand", 20000), ("Five thousand", 5000)):
        bare = Bare(path, env, blocks, title, size)
        try:
            damage = Damage(display.name, bare.window)
            # A click gives the window the keyboard (with no window manager
            # nothing else does).
            click_at(bare, *page_area_point(bare))
            time.sleep(1.0)
            figures[blocks] = type_keys(damage, bare, keys, blocks)
        finally:
            bare.close()
    first = []
    for _ in range(restarts):
        bare = Bare(path, env, 5000, "Five thousand", size)
        try:
            damage = Damage(display.name, bare.window)
            first.append(first_key(bare, damage))
        finally:
            bare.close()
    return figures, first


def compared(times, bare_times):
    """p50 and p95 of the program and of the bare window, and their ratios."""
    values = [t * 1000 for t in times]
    bare = [t * 1000 for t in bare_times]
    parts = []
    for name, share in (("p50", 0.5), ("p95", 0.95)):
        ours, theirs = percentile(values, share), percentile(bare, share)
        parts.append(f"{name} {ours:6.1f} ms (bare {theirs:5.1f} ms, {ours / theirs:4.2f}x)")
    return "  ".join(parts)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    restarts = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    bare_path = Path(sys.argv[4]) if len(sys.argv) > 4 else \
        Path(sys.argv[1]).resolve().parents[1] / "bench" / "editor" / "bench_bare_text_edit_window"
    if not bare_path.exists():
        print(f"the bare window's program {bare_path} is not built (tools/build release bench_bare_text_edit_window)",
              file=sys.stderr)
        return 2
    display = Display(os.environ.get("VELLUMO_X_DISPLAY"))
    home = Path(tempfile.mkdtemp(prefix="vellumo-keys-"))
    run = Run(sys.argv[1], display, home)
    figures = {}
    try:
        program = run.start()
        wait_for("the database", run.database_ready)
        time.sleep(2)
        for title, blocks in (("Fifty", 50), ("Twenty thousand", 20000), ("Five thousand", 5000)):
            make_page(run, program, title, blocks)
            damage = Damage(display.name, program.window)
            time.sleep(1.0)
            figures[blocks] = (type_keys(damage, program, keys, blocks), block_count(run, title))
            if blocks == 50:
                # The typed line spans the page's column.
                column = statistics.mode(damage.widths)
                print(f"The page's column: {column} px", flush=True)
        size = (*window_size(program), column - 2 * BLOCK_PADDING, PAGE_FONT_PX)
        if program.close() != 0:
            raise RunFailed("closing did not end the program cleanly")
        first = []
        for _ in range(restarts):
            # Without a reading position to restore the page opens with its
            # first part and gets the rest on later turns (with one it is
            # built whole, around the block to show).
            run.sql("DELETE FROM meta WHERE key LIKE 'pos:%'")
            program = run.start()
            damage = Damage(display.name, program.window)
            # The splash, then the workspace with the restored page's tab;
            # the page's first frame is the first drawing where its text goes.
            wait_for("the restored page's tab",
                     lambda: "Five thousand" in program.xdotool("getwindowname", program.window, check=False),
                     every=0.01)
            first.append(first_key(program, damage))
            time.sleep(0.5)
            if program.close() != 0:
                raise RunFailed("closing did not end the program cleanly")
        bare, bare_first = bare_figures(bare_path, program.env, size, display, keys, restarts)
        load = os.getloadavg()
        print(f"Keystroke, key event to the repainted window (XTest and XDamage), load {load[0]:.1f} {load[1]:.1f};"
              " the bare QTextEdit with the same text beside it:")
        for blocks in (50, 5000, 20000):
            times, stored = figures[blocks]
            print(f"  {blocks:6d} blocks ({stored} stored): {compared(times, bare[blocks])}  ({len(times)} keys)")
        print(f"  first key after opening 5000 blocks: {compared(first, bare_first)}  ({len(first)} starts)")
        return 0
    except RunFailed as failure:
        print(f"keystroke run failed: {failure}", file=sys.stderr)
        log = home / "program.log"
        if log.exists():
            print(log.read_text(errors="replace")[-3000:], file=sys.stderr)
        return 1
    finally:
        display.close()


if __name__ == "__main__":
    sys.exit(main())
