#!/usr/bin/env python3
"""Keystroke latency in the real program and in a bare QTextEdit, side by side.

Each key is sent with XTest, and its time runs until the X server reports
the first damage of the window after it (XDamage): the key event to the
repainted window, as the user sees it. Damage wholly within the right edge
(the scroll bar, which the later parts of a long page redraw) and a blinking
caret's do not count as the key's frame.

  1. Pages of 50, 20,000 and 5,000 blocks are made with Ctrl+N and a paste
     of as many Markdown paragraphs (xclip), and saved (read back with the
     sqlite3 tool).
  2. The baseline: a bare QTextEdit in a window of the program's size
     (bench_bare_text_edit_window, next to the program in the build:
     bench/editor/) is given the same paragraphs as plain text, wrapped at
     the width of the program's text column (its typed line's damage, less
     the blocks' padding, measured with a few keys on the first page) in
     the page's font size. It runs on an X display of its own, so that
     neither window takes the other's keyboard or repaints over it.
  3. On each page, shown right after its paste, and in the bare window with
     its text, the caret goes to about the middle (Ctrl+Home, then Page
     Down for half the page) and KEYS keys (a letter, then Backspace, in
     turn) are sent to each, one at a time, each after its window went
     quiet: a key to one window, then a key to the other, the order turning
     each pair, so that a slower minute of the machine lands on both alike.
  4. The program is closed, its saved reading positions are removed (so that
     the page opens with its first part and gets the rest on later turns, as
     a page opened for the first time), and it is started again: it opens
     the last page (5,000 blocks) in its tab. As soon as the window has drawn
     the page's text (once the window's title names the page, the first
     damage where it goes that leaves text in the rows above the click,
     not the workspace's background drawn there before the page), a click
     places the caret and one letter is
     typed: the first key after opening. The bare window is started afresh
     with the 5,000 paragraphs and timed the same way; the two take turns,
     RESTARTS times each. A frame counts as the key's only when the page's
     pixels show it (read back with XGetImage): the rows above the click,
     found again where they went (parts loading above may move the page),
     and below them the page's rows changed over more than a caret's width,
     so a drawing of a part of the page that is still coming in is not taken
     for the key's. A start where no frame showed the letter within 5 s (it
     went elsewhere, or was lost) is counted apart and leaves its pair out.

For each window and size the p50 and p95 are printed with their ratio, and
the median of the ratios of the pairs (a key to one window and the next key
to the other), with the machine's load (os.getloadavg). With --one-after-other
every figure of the program is taken first and the bare window's afterwards,
on the program's display (the older way, where drift of the machine between
the two halves shows in the ratio).

It needs Xvfb, xdotool, xclip and sqlite3 (tools/setup installs them) and the
X libraries libX11, libXtst and libXdamage.

Usage: keystroke_x11_run.py [--one-after-other] <path to the vellumo program> [KEYS] [RESTARTS] [BARE PROGRAM]
(the bare program's default: bench/editor/bench_bare_text_edit_window in the
program's build folder)
"""

import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))

from newcomer_run import Display, Run, RunFailed, wait_for  # noqa: E402


class LetterNotShown(RunFailed):
    """No drawing showed the letter typed after opening."""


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


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def library(name):
    path = ctypes.util.find_library(name)
    if not path:
        raise RunFailed(f"lib{name} is not installed")
    return ctypes.CDLL(path)


class Pixels:
    """A rectangle of a window's pixels: one bytes object per row."""

    def __init__(self, left, top, rows, bytes_per_pixel):
        self.left = left
        self.top = top
        self.rows = rows
        self.bytes_per_pixel = bytes_per_pixel

    def row(self, y, x0, x1):
        """The pixels of the window's row y from column x0 to x1 (window coordinates)."""
        line = self.rows[y - self.top]
        step = self.bytes_per_pixel
        return line[(x0 - self.left) * step:(x1 - self.left) * step]


class Damage:
    """The damage reports of one window, and keys sent with XTest."""

    REPORT_RAW_RECTANGLES = 0
    ALL_PLANES = 0xFFFFFFFF
    Z_PIXMAP = 2
    # Damage that lies wholly this close to the window's right edge is the
    # scroll bar's.
    SCROLL_BAR_STRIP = 24
    # A blinking caret's damage is this narrow or narrower.
    CARET_WIDTH = 12
    # The typed line as read back: the rows above the click that the page
    # is found again by (a key changes nothing above its line), the rows
    # below them where the letter shows (what loads above the page may have
    # moved the line down since the click), how far such parts may have
    # moved the page, and the narrowest run of changed columns that is a
    # letter rather than a blinking caret.
    ANCHOR_ROWS = (70, 40)
    KEY_ROWS_BELOW = 200
    MOVE_REACH = 300
    LETTER_RUN = 4
    # Columns either side of the click where the page's text is looked for.
    TEXT_REACH = 120

    def __init__(self, display_name, window):
        self.x11 = library("X11")
        self.xtest = library("Xtst")
        self.xdamage = library("Xdamage")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XEventsQueued.argtypes = [ctypes.c_void_p, ctypes.c_int]
        for name in ("XFlush", "XPending", "XSync"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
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
        # A key held while its frame is awaited must not repeat.
        self.x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        self.x11.XAutoRepeatOff(self.display)
        self.x11.XSync(self.display, 0)
        self.width = None
        self.height = None
        self.widths = []  # of each key's frame
        self.unshown = 0  # frames after a first key that did not show it

    def from_screen(self, x, y):
        """The point (x, y) of the screen in the window's coordinates."""
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                   ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        wx, wy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x11.XTranslateCoordinates(self.display, self.x11.XDefaultRootWindow(self.display), self.window,
                                              x, y, ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(child)):
            raise RunFailed("the window is on another screen")
        return wx.value, wy.value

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
                    self.height = event.damage.geometry.height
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

    def first_frame_at(self, x, y, timeout=30, text=False):
        """Waits for the first damage that covers the point (x, y) of the
        window; with `text`, for the first that leaves text in the rows
        above it (the rows shows_key finds the page by): the page's own
        drawing, not the window's background drawn there before the page
        was built."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            for _, left, top, width, height in self.rectangles(deadline - time.perf_counter()):
                if left <= x < left + width and top <= y < top + height and (not text or self.text_above(x, y)):
                    return
        raise RunFailed("the page was never drawn")

    def text_above(self, x, y):
        """Whether the rows above the point, over the width of a few words
        around it, are not all alike."""
        columns = (max(0, x - self.TEXT_REACH), min(self.width - self.SCROLL_BAR_STRIP, x + self.TEXT_REACH))
        rows = self.pixels(columns[0], y - self.ANCHOR_ROWS[0], columns[1], y - self.ANCHOR_ROWS[1])
        return len({rows.row(r, *columns) for r in range(y - self.ANCHOR_ROWS[0], y - self.ANCHOR_ROWS[1])}) > 1

    def pixels(self, left, top, right, bottom):
        """The window's pixels in [left, right) x [top, bottom), clipped to the window."""
        left, top = max(0, left), max(0, top)
        right, bottom = min(self.width, right), min(self.height, bottom)
        if right <= left or bottom <= top:
            raise RunFailed("the typed line lies outside the window")
        image = self.x11.XGetImage(self.display, self.window, left, top, right - left, bottom - top,
                                   self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise RunFailed("XGetImage gave no image")
        try:
            header = image.contents
            data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
            step = header.bits_per_pixel // 8
            rows = [data[i * header.bytes_per_line:i * header.bytes_per_line + (right - left) * step]
                    for i in range(header.height)]
        finally:
            self.x11.XDestroyImage(image)
        return Pixels(left, top, rows, step)

    def line_rows(self, at, reach, columns=None):
        """The pixels of the typed line's rows, `reach` rows either way,
        across `columns` or the window but its scroll bar."""
        left, right = columns or (0, self.width - self.SCROLL_BAR_STRIP)
        return self.pixels(left, at[1] - self.ANCHOR_ROWS[0] - reach, right, at[1] + self.KEY_ROWS_BELOW + reach + 1)

    def shows_key(self, before, at, columns):
        """Whether the window shows a letter typed after the drawing
        `before`, in the page's column `columns` (the frame's): the rows
        above the click, found again where they were or else within
        MOVE_REACH rows, and below them the page's rows changed over a run
        of columns wider than a caret."""
        y = at[1]
        # The frame's first columns hold the page's gutter, whose buttons
        # fade in and out under the pointer: the text starts after them.
        columns = (max(columns[0] + BLOCK_PADDING, before.left),
                   min(columns[1], before.left + len(before.rows[0]) // before.bytes_per_pixel))
        anchor_rows = range(y - self.ANCHOR_ROWS[0], y - self.ANCHOR_ROWS[1])
        anchor = [before.row(r, *columns) for r in anchor_rows]
        if len(set(anchor)) == 1:
            raise RunFailed("nothing is drawn above the typed line to find the page by")
        step = before.bytes_per_pixel
        below = range(anchor_rows[-1] + 1, before.top + len(before.rows))

        def letter_at(after, move):
            if any(after.row(r + move, *columns) != line for r, line in zip(anchor_rows, anchor)):
                return None
            changed = set()
            for r in below:
                if not after.top <= r + move < after.top + len(after.rows):
                    continue
                old, new = before.row(r, *columns), after.row(r + move, *columns)
                if old != new:
                    changed.update(i // step for i in range(0, len(old), step) if old[i:i + step] != new[i:i + step])
            run = longest = 0
            for column in range(columns[1] - columns[0]):
                run = run + 1 if column in changed else 0
                longest = max(longest, run)
            return longest >= self.LETTER_RUN

        # Most frames leave the page where it was: a narrow read first.
        found = letter_at(self.line_rows(at, 0, columns), 0)
        if found is not None:
            return found
        after = self.line_rows(at, self.MOVE_REACH, columns)
        lowest, highest = after.top, after.top + len(after.rows) - 1
        for move in sorted(range(lowest - anchor_rows[0], highest - anchor_rows[-1] + 1), key=abs):
            found = letter_at(after, move)
            if found is not None:
                return found
        return False

    def key_to_frame(self, keysym, timeout=5, at=None):
        """Seconds from the key's press to the first damage of the page
        (not the scroll bar's alone, at the right edge, nor a blinking
        caret's); with `at` (the point of the window clicked to place the
        caret), to the first damage wider than a caret across the click's
        column whose pixels show the letter (see shows_key): other parts of
        the window (a page still coming in) may be drawn before it. The
        pixels are read after the damage's report: where more damage came
        meanwhile, the frame's time is the read's end, never earlier than
        the letter's drawing."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))
        self.xdamage.XDamageSubtract(self.display, self.damage, 0, 0)
        self.x11.XSync(self.display, 0)
        before = self.line_rows(at, 0) if at is not None else None
        start = time.perf_counter()
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        deadline = start + timeout
        seen = None
        while seen is None and time.perf_counter() < deadline:
            for when, x, y, width, height in self.rectangles(deadline - time.perf_counter()):
                if at is not None:
                    # The line typed on is drawn across the page's column,
                    # where the click was; what loads above the page (the
                    # header's parts) may have moved it down since.
                    covers = x <= at[0] < x + width and width > self.CARET_WIDTH
                    if covers:
                        shown = self.shows_key(before, at, (x, x + width))
                        if not shown:
                            self.unshown += 1
                            covers = False
                        elif self.x11.XEventsQueued(self.display, 0) > 0:
                            # Damage that came while the pixels were read may
                            # be the letter's own drawing: the frame is then
                            # taken as late as it can have been.
                            when = time.perf_counter()
                else:
                    # Not the caret blinking meanwhile.
                    covers = width > self.CARET_WIDTH and (self.width is None or
                                                           x < self.width - self.SCROLL_BAR_STRIP)
                if covers:
                    seen = when
                    self.widths.append(width)
                    break
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        if seen is None and at is not None:
            raise LetterNotShown(f"no frame showed the letter {keysym} within {timeout} s"
                                 f" ({self.unshown} frames across the click did not)")
        if seen is None:
            raise RunFailed(f"no frame followed the key {keysym} within {timeout} s")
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


def place_caret(damage, window, blocks):
    # About the middle of the page: a screen shows some thirty blocks.
    window.keys("ctrl+Home")
    pages = blocks // 2 // 30
    if pages:
        window.xdotool("key", "--clearmodifiers", "--repeat", str(pages), "--delay", "20", "Next")
    window.keys("Down", "End")
    damage.quiet()


def key_name(i):
    return "x" if i % 2 == 0 else "BackSpace"


def type_keys(damage, window, count, blocks):
    place_caret(damage, window, blocks)
    times = []
    for i in range(count):
        times.append(damage.key_to_frame(key_name(i)))
        damage.quiet(0.05)
    return times


def type_keys_in_turn(sides, count, blocks):
    """`count` keys to each of the (damage, window) sides, one to each in
    turn, the order turning each pair: a list of times per side."""
    for damage, window in sides:
        place_caret(damage, window, blocks)
    times = [[] for _ in sides]
    for i in range(count):
        order = range(len(sides)) if i % 2 == 0 else reversed(range(len(sides)))
        for side in order:
            damage = sides[side][0]
            times[side].append(damage.key_to_frame(key_name(i)))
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


def first_key(window, damage, text=False):
    """Right after the window drew the page's text: a click, then one
    letter, timed to the first drawing of the line that shows it; none when
    no drawing showed it within the key's timeout (the letter went
    elsewhere or was lost: counted apart)."""
    x, y = page_area_point(window)
    at = damage.from_screen(x, y)
    damage.first_frame_at(*at, text=text)
    click_at(window, x, y)
    damage.rectangles(0.05)
    try:
        return damage.key_to_frame("x", at=at)
    except LetterNotShown:
        return None


SIZES = (("Fifty", 50), ("Twenty thousand", 20000), ("Five thousand", 5000))
FIRST_KEY_PAGE = SIZES[-1]
# Keys typed on the first page to measure the program's column.
COLUMN_KEYS = 6


def bare_window(path, env, blocks, title, size, display):
    bare = Bare(path, env, blocks, title, size)
    try:
        damage = Damage(display.name, bare.window)
        # A click gives the window the keyboard (with no window manager
        # nothing else does).
        click_at(bare, *page_area_point(bare))
        time.sleep(1.0)
    except BaseException:
        bare.close()
        raise
    return bare, damage


def bare_figures(path, env, size, display, keys, restarts):
    """The same keys typed into the bare QTextEdit with the same text, and
    its first key after opening the 5,000-block text."""
    figures = {}
    for title, blocks in SIZES:
        bare, damage = bare_window(path, env, blocks, title, size, display)
        try:
            figures[blocks] = type_keys(damage, bare, keys, blocks)
        finally:
            bare.close()
    first = []
    for _ in range(restarts):
        first.append(bare_first_key(path, env, size, display))
    return figures, first


def bare_first_key(path, env, size, display):
    title, blocks = FIRST_KEY_PAGE
    bare = Bare(path, env, blocks, title, size)
    try:
        return first_key(bare, Damage(display.name, bare.window))
    finally:
        bare.close()


def program_first_key(run):
    # Without a reading position to restore the page opens with its
    # first part and gets the rest on later turns (with one it is
    # built whole, around the block to show).
    run.sql("DELETE FROM meta WHERE key LIKE 'pos:%'")
    program = run.start()
    damage = Damage(run.display.name, program.window)
    # The splash, then the workspace with the restored page's tab;
    # the page's first frame is the first drawing where its text goes.
    wait_for("the restored page's tab",
             lambda: FIRST_KEY_PAGE[0] in program.xdotool("getwindowname", program.window, check=False),
             every=0.01)
    # Its workspace is drawn before the page is built in it.
    took = first_key(program, damage, text=True)
    time.sleep(0.5)
    if program.close() != 0:
        raise RunFailed("closing did not end the program cleanly")
    return took, damage.unshown


def compared(times, bare_times):
    """p50 and p95 of the program and of the bare window, and their ratios."""
    values = [t * 1000 for t in times]
    bare = [t * 1000 for t in bare_times]
    parts = []
    for name, share in (("p50", 0.5), ("p95", 0.95)):
        ours, theirs = percentile(values, share), percentile(bare, share)
        parts.append(f"{name} {ours:6.1f} ms (bare {theirs:5.1f} ms, {ours / theirs:4.2f}x)")
    return "  ".join(parts)


def paired(times, bare_times):
    """The median of the ratios of the keys' pairs, for keys taken in turn."""
    return f"  pairs' median {statistics.median(t / b for t, b in zip(times, bare_times)):4.2f}x"


def measure_in_turn(run, program, bare_path, bare_display, keys, restarts):
    """Every figure of the program and of the bare window, taken in turn."""
    bare_env = {**program.env, "DISPLAY": bare_display.name}
    figures, size = {}, None
    for title, blocks in SIZES:
        make_page(run, program, title, blocks)
        damage = Damage(run.display.name, program.window)
        time.sleep(1.0)
        if size is None:
            # The typed line spans the page's column.
            type_keys(damage, program, COLUMN_KEYS, blocks)
            column = statistics.mode(damage.widths)
            print(f"The page's column: {column} px", flush=True)
            size = (*window_size(program), column - 2 * BLOCK_PADDING, PAGE_FONT_PX)
        bare, bare_damage = bare_window(bare_path, bare_env, blocks, title, size, bare_display)
        try:
            ours, theirs = type_keys_in_turn(((damage, program), (bare_damage, bare)), keys, blocks)
        finally:
            bare.close()
        figures[blocks] = (ours, theirs, block_count(run, title))
    if program.close() != 0:
        raise RunFailed("closing did not end the program cleanly")
    first, bare_first = [], []
    for i in range(restarts):
        steps = (lambda: first.append(program_first_key(run)),
                 lambda: bare_first.append(bare_first_key(bare_path, bare_env, size, bare_display)))
        for step in (steps if i % 2 == 0 else reversed(steps)):
            step()
    unshown = sum(count for _, count in first)
    return figures, [took for took, _ in first], bare_first, unshown


def measure_one_after_other(run, program, bare_path, keys, restarts):
    """Every figure of the program first, then the bare window's, all on the program's display."""
    figures = {}
    for title, blocks in SIZES:
        make_page(run, program, title, blocks)
        damage = Damage(run.display.name, program.window)
        time.sleep(1.0)
        figures[blocks] = (type_keys(damage, program, keys, blocks), block_count(run, title))
        if blocks == SIZES[0][1]:
            column = statistics.mode(damage.widths)
            print(f"The page's column: {column} px", flush=True)
    size = (*window_size(program), column - 2 * BLOCK_PADDING, PAGE_FONT_PX)
    env = program.env
    if program.close() != 0:
        raise RunFailed("closing did not end the program cleanly")
    first = [program_first_key(run) for _ in range(restarts)]
    bare, bare_first = bare_figures(bare_path, env, size, run.display, keys, restarts)
    return ({blocks: (times, bare[blocks], stored) for blocks, (times, stored) in figures.items()},
            [took for took, _ in first], bare_first, sum(count for _, count in first))


def main():
    args = sys.argv[1:]
    in_turn = "--one-after-other" not in args
    args = [arg for arg in args if arg != "--one-after-other"]
    if not args:
        print(__doc__)
        return 2
    keys = int(args[1]) if len(args) > 1 else 40
    restarts = int(args[2]) if len(args) > 2 else 5
    bare_path = Path(args[3]) if len(args) > 3 else \
        Path(args[0]).resolve().parents[1] / "bench" / "editor" / "bench_bare_text_edit_window"
    if not bare_path.exists():
        print(f"the bare window's program {bare_path} is not built (tools/build release bench_bare_text_edit_window)",
              file=sys.stderr)
        return 2
    display = Display(os.environ.get("VELLUMO_X_DISPLAY"))
    bare_display = Display() if in_turn else None
    home = Path(tempfile.mkdtemp(prefix="vellumo-keys-"))
    run = Run(args[0], display, home)
    try:
        program = run.start()
        wait_for("the database", run.database_ready)
        time.sleep(2)
        if in_turn:
            figures, first, bare_first, unshown = measure_in_turn(run, program, bare_path, bare_display, keys, restarts)
        else:
            figures, first, bare_first, unshown = measure_one_after_other(run, program, bare_path, keys, restarts)
        load = os.getloadavg()
        way = "keys to each in turn, each window on its own display" if in_turn else "the program first, then the bare"
        print(f"Keystroke, key event to the repainted window (XTest and XDamage), load {load[0]:.1f} {load[1]:.1f};"
              f" the bare QTextEdit with the same text beside it ({way}):")
        for blocks in (50, 5000, 20000):
            times, bare, stored = figures[blocks]
            pairs = paired(times, bare) if in_turn else ""
            print(f"  {blocks:6d} blocks ({stored} stored): {compared(times, bare)}{pairs}  ({len(times)} keys)")
        lost, bare_lost = first.count(None), bare_first.count(None)
        counts = (f"{len(first)} starts; {unshown} earlier frames of the program did not show the letter;"
                  f" no frame showed it within 5 s in {lost} of the program's starts and {bare_lost} of the bare's")
        if in_turn:
            # Pairs where both showed the letter.
            shown = [(ours, theirs) for ours, theirs in zip(first, bare_first) if ours is not None and theirs is not None]
            first, bare_first = [ours for ours, _ in shown], [theirs for _, theirs in shown]
        else:
            first, bare_first = [t for t in first if t is not None], [t for t in bare_first if t is not None]
        if not first or not bare_first:
            print(f"  first key after opening 5000 blocks: no figure  ({counts})")
            return 1
        pairs = paired(first, bare_first) if in_turn else ""
        print(f"  first key after opening 5000 blocks: {compared(first, bare_first)}{pairs}  ({counts})")
        return 0
    except RunFailed as failure:
        print(f"keystroke run failed: {failure}", file=sys.stderr)
        log = home / "program.log"
        if log.exists():
            print(log.read_text(errors="replace")[-3000:], file=sys.stderr)
        return 1
    finally:
        display.close()
        if bare_display:
            bare_display.close()
        # The data folder holds the three pages' database, tens of megabytes.
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
