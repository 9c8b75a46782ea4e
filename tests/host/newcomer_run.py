#!/usr/bin/env python3
"""A newcomer's first runs of the real program, on an X display of its own.

The program starts on an empty data folder, is typed into with xdotool as a
person would, is closed and killed, and what it kept is read back with the
sqlite3 command-line tool and from its preference file:

  1. The first start creates the database; the window, moved and closed at
     once, keeps the frame it was closed with (written by the close check,
     not by the half-second save), and the next start opens it there.
  2. In the workspace: pages made with Ctrl+N and a subpage with
     Ctrl+Alt+N, titled, with headings, lists and to-dos typed as markdown,
     and a "[[" link from one page to another (its row in the links table);
     the subpage's parent opened in the tree; a page found with Ctrl+K and
     opened, another opened in a new tab from the palette and a third beside
     it from its sidebar row's menu; a page moved to the trash from the menu
     bar and restored from its banner; the text zoomed in and back.
  3. Closed and started again: the same tabs, split and tree expansion
     (shown and stored) and every block as it was; then an edit and SIGKILL
     two seconds after its last keystroke: after a restart the edit is in
     the database.

Steps 2 and 3 find the workspace's controls as a screen reader does,
through AT-SPI: the script runs itself again under the system's python3,
which holds the bindings, inside a session bus of its own. The run fails,
saying what is missing, when Xvfb, xdotool, sqlite3, the bindings or
dbus-run-session is not installed (tools/setup installs them all), as it
does on any step it cannot perform. VELLUMO_TEST_DISPLAY names a running X
display (with a window manager) to use instead of a fresh Xvfb;
VELLUMO_X_DISPLAY picks the fresh Xvfb's display number (a free one
otherwise); VELLUMO_SHOT_DIR, when set, gets a screenshot of a failure.

Usage: newcomer_run.py <path to the vellumo program>
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The longest wait for the program to show or store something; a slower
# build (a sanitizer's) stretches it by VELLUMO_TEST_WAIT_SCALE.
WAIT_S = 30 * float(os.environ.get("VELLUMO_TEST_WAIT_SCALE", "1"))


class RunFailed(Exception):
    pass


def wait_for(what, check, timeout=WAIT_S, every=0.1):
    # A shorter limit only makes a failing step fail sooner; a loaded machine
    # (two processors running the whole suite) needs the full one.
    deadline = time.monotonic() + max(timeout, WAIT_S)
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(every)
    raise RunFailed(f"timed out waiting for {what}")


class Display:
    """Xvfb on a free display number (or on `number` when given), with
    openbox when it is installed."""

    def __init__(self, number=None):
        read_end, write_end = os.pipe()
        where = [f":{number}"] if number else []
        self.server = subprocess.Popen(
            ["Xvfb", *where, "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RunFailed("Xvfb did not start")
        self.name = f":{number}"
        self.manager = None
        self.manager_starts = 0
        self.manager_said = tempfile.TemporaryFile()
        if shutil.which("openbox"):
            self.start_manager()
            # A window mapped before the manager runs is never framed and
            # never gets its Alt+F4; a loaded machine can take seconds.
            if shutil.which("xprop"):
                wait_for("the window manager", self.manager_ready)
            else:
                time.sleep(2)

    def start_manager(self):
        self.manager_starts += 1
        # Two managers starting at once race to make their cache folder,
        # and the loser gives up: it is made first.
        cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        os.makedirs(os.path.join(cache, "openbox"), exist_ok=True)
        self.manager = subprocess.Popen(["openbox"], env={**os.environ, "DISPLAY": self.name},
                                        stdout=subprocess.DEVNULL, stderr=self.manager_said)

    def manager_ready(self):
        if self.manager.poll() is not None:
            # On a loaded machine openbox now and then gives up at its start
            # (it says why on its error output); a few more starts get it.
            if self.manager_starts < 5:
                time.sleep(0.5)
                self.start_manager()
                return False
            self.manager_said.seek(0)
            said = self.manager_said.read().decode(errors="replace").strip()
            raise RunFailed(f"openbox ended with {self.manager.returncode}: {said[-400:]}")
        env = {**os.environ, "DISPLAY": self.name}
        named = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
        listed = subprocess.run(["xprop", "-root", "_NET_SUPPORTED"], env=env, capture_output=True, text=True)
        return "window id" in named.stdout and "_NET_WM_MOVERESIZE" in listed.stdout

    def close(self):
        for process in (self.manager, self.server):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


class SharedDisplay:
    """A display somebody else runs (with its window manager); nothing to close."""

    def __init__(self, name):
        self.name = name
        self.manager = True

    def close(self):
        pass


def preflight(usage, tools, arguments=2, screen_reader=False):
    """The exit code for a run that cannot start: no program named (the
    usage is printed), or a tool it needs missing (a failure: tools/setup
    installs every one); None when it can. With `screen_reader`, the script
    goes on where the AT-SPI bindings are, on a session bus of its own."""
    if len(sys.argv) != arguments:
        print(usage)
        return 2
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print(f"FAILED: {', '.join(missing)} not installed (tools/setup installs what is missing)")
        return 1
    without = relaunch_for_screen_reader() if screen_reader else None
    if without:
        print(f"FAILED: {without} (tools/setup installs what is missing)")
        return 1
    return None


def test_display():
    """The display named by VELLUMO_TEST_DISPLAY, else a fresh Xvfb."""
    shared = os.environ.get("VELLUMO_TEST_DISPLAY")
    return SharedDisplay(shared) if shared else Display(os.environ.get("VELLUMO_X_DISPLAY"))


SANITIZER_OPTIONS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS")


class Program:
    """One run of the program on the display and the data folder."""

    def __init__(self, path, display, home, extra_env=None):
        self.display = display
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_DATA_HOME": str(home / "data"),
            "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_CACHE_HOME": str(home / "cache"),
            "XDG_RUNTIME_DIR": str(home / "runtime"),
            "DISPLAY": display.name,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "en_US.UTF-8",
            "LC_ALL": "en_US.UTF-8",
            # A sanitizer build's program keeps the suppressions its tests
            # run with; its reports end the program with a failing code.
            **{name: os.environ[name] for name in SANITIZER_OPTIONS if name in os.environ},
            **(extra_env or {}),
        }
        (home / "runtime").mkdir(mode=0o700, exist_ok=True)
        self.log = open(home / "program.log", "ab")
        self.process = subprocess.Popen([path], env=self.env, stdout=self.log, stderr=self.log)
        self.window = wait_for("the main window", self.find_window)

    def xdotool(self, *args, check=True):
        try:
            result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            if check:
                raise RunFailed(f"xdotool {' '.join(args)} did not return")
            return ""
        if check and result.returncode != 0:
            raise RunFailed(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def find_window(self):
        if self.process.poll() is not None:
            raise RunFailed(f"the program ended early with {self.process.returncode}")
        found = self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
        return found.splitlines()[-1] if found else None

    def position(self):
        text = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def focus(self):
        self.xdotool("windowactivate", "--sync", self.window, check=False)
        self.xdotool("windowfocus", "--sync", self.window, check=False)

    def keys(self, *combos):
        for combo in combos:
            self.xdotool("key", "--clearmodifiers", combo)
            time.sleep(0.15)

    def type(self, text):
        self.xdotool("type", "--delay", "40", "--", text)

    def close(self):
        """Closes the window as its close button would, and waits for the end.
        A key pressed while a loaded machine's window manager is still
        catching up can be lost, so the close is asked again while waiting."""
        deadline = time.monotonic() + WAIT_S
        while True:
            if self.display.manager:
                self.focus()
                self.keys("alt+F4")
            else:
                self.keys("ctrl+q")
            try:
                return self.process.wait(min(10, max(0.1, deadline - time.monotonic())))
            except subprocess.TimeoutExpired:
                if time.monotonic() < deadline:
                    continue
                self.process.kill()
                raise RunFailed("the program did not end after its window was closed")

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(WAIT_S)


class Run:
    def __init__(self, program, display, home):
        self.program_path = program
        self.display = display
        self.home = home
        self.database = home / "data" / "Vellumo" / "vellumo.sqlite"

    def start(self, extra_env=None):
        return Program(self.program_path, self.display, self.home, extra_env)

    def sql(self, statement):
        result = subprocess.run(["sqlite3", "-json", str(self.database), statement], capture_output=True, text=True)
        if result.returncode != 0:
            raise RunFailed(f"sqlite3: {result.stderr.strip()}")
        return json.loads(result.stdout) if result.stdout.strip() else []

    def database_ready(self):
        if not self.database.exists():
            return False
        try:
            return self.sql("PRAGMA user_version")[0]["user_version"] > 0
        except (RunFailed, IndexError, KeyError):
            return False

    def stored_preference(self, key):
        """The value the preference store holds for `key`, read from its file."""
        for path in (self.home / "config").rglob("*"):
            if not path.is_file():
                continue
            for line in path.read_text(errors="replace").splitlines():
                name, _, value = line.partition("=")
                name = name.strip()  # the store's own prefix comes first: "vellumo.<key>"
                if name == key or name.endswith("." + key):
                    return value.strip()
        return None

    def preference_text(self, key):
        """The stored text of `key` with the INI file's quoting undone; none when absent."""
        stored = self.stored_preference(key)
        if stored is None:
            return None
        if len(stored) >= 2 and stored.startswith('"') and stored.endswith('"'):
            stored = stored[1:-1]
        return stored.encode("latin-1", "backslashreplace").decode("unicode_escape")

    def preference_json(self, key, default):
        text = self.preference_text(key)
        try:
            return json.loads(text) if text else default
        except ValueError:
            raise RunFailed(f"the stored {key} is not JSON: {text!r}")


def run_in_order(run, steps, display=None, shot_name=None):
    """Runs the (name, step) pairs in order, each given `run`, printing what
    passed; the first that fails is printed with the end of the program's
    output (and, with VELLUMO_SHOT_DIR set, a picture of the display) and ends
    the run, as later steps build on its data. Whether one failed."""
    for name, step in steps:
        try:
            step(run)
            print(f"passed: {name}")
        except (RunFailed, LookupError) as failure:
            print(f"FAILED: {name}: {failure}")
            shots = os.environ.get("VELLUMO_SHOT_DIR")
            if shots and display is not None and shot_name:
                subprocess.run(["import", "-display", display.name, "-window", "root",
                                str(Path(shots) / f"{shot_name}-failure.png")], check=False)
            log = run.home / "program.log"
            if log.exists():
                print(log.read_text(errors="replace")[-3000:])
            return True
    return False


def step_window_frame(run):
    first = run.start()
    wait_for("the database", run.database_ready)
    if run.sql("SELECT count(*) AS n FROM pages WHERE trashed_at IS NULL")[0]["n"] != 0:
        raise RunFailed("a first start has pages already")
    first.focus()
    first.xdotool("windowmove", "--sync", first.window, "333", "222")
    moved = first.position()
    # Closed well within the half second after which the frame would be
    # written anyway: only the close check can have written it.
    code = first.close()
    if code != 0:
        raise RunFailed(f"closing ended the program with {code}")
    stored = run.stored_preference("desktop_window_bounds")
    if not stored:
        raise RunFailed("the window frame was not written when the window closed")
    frame = json.loads(stored.strip('"').replace('\\"', '"'))
    if abs(frame["x"] - moved[0]) > 60 or abs(frame["y"] - moved[1]) > 60:
        raise RunFailed(f"kept frame {frame} is not where the window was closed ({moved})")

    second = run.start()
    again = second.position()
    if abs(again[0] - moved[0]) > 60 or abs(again[1] - moved[1]) > 60:
        raise RunFailed(f"the second start opened at {again}, not at {moved}")
    if second.close() != 0:
        raise RunFailed("the second start did not end cleanly")


ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}
OWN_BUS_MARK = "VELLUMO_NEWCOMER_OWN_BUS"
SYSTEM_PYTHON = "/usr/bin/python3"
ScreenReader = None
ROW_ROLES = ("tree item", "table cell")  # how the sidebar tree's rows are told
STARTED = []  # every run the workspace steps started, killed at the end if still running

# What the newcomer types into each page after its title, one entry per
# keystroke run ("\n" is Return), and the blocks the page then holds, in
# order: (type, words the text holds).
GROCERIES = ("Groceries",
             # Return on the empty item after "eggs" ends the list, as a person would.
             ["# Weekly list\n", "- milk\n", "eggs\n", "\n", "[] call the baker"],
             [("heading1", "Weekly list"), ("bulleted", "milk"), ("bulleted", "eggs"),
              ("todo", "call the baker")])
READING = ("Reading",
           ["## Books to borrow\n", "[] Dune\n", "Emma"],
           [("heading2", "Books to borrow"), ("todo", "Dune"), ("todo", "Emma")])
IDEAS = ("Ideas",
         ["A garden on the roof\n", "See "],
         [("paragraph", "A garden on the roof"), ("paragraph", "See")])
SUBPAGE = ("Dune notes", ["Spice and sand"], [("paragraph", "Spice and sand")])
KILLED_EDIT = "typed two seconds before the end"


class Workspace:
    """One run of the program whose controls are found as a screen reader
    finds them and pressed with xdotool's pointer and keys."""

    def __init__(self, run):
        self.run = run
        self.program = run.start({**ACCESSIBLE, "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        STARTED.append(self.program)
        self.reader = ScreenReader(self.program.process.pid)
        wait_for("the database", run.database_ready)
        self.reader.find("panel", "Sidebar", timeout=WAIT_S)  # the workspace is up
        self.program.focus()
        # All of the window on the screen, whatever frame the last run kept, and
        # wide enough for two pages side by side next to the inspector.
        self.program.xdotool("windowmove", "--sync", self.program.window, "0", "0")
        self.program.xdotool("windowsize", "--sync", self.program.window, "1400", "860")

    # -- pressing ---------------------------------------------------------------

    def point(self, x, y, button=None):
        self.program.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.2)
        if button:
            self.program.xdotool("click", str(button))
            time.sleep(0.3)

    def press(self, role, name, button=1):
        x, y = self.reader.centre(self.reader.find(role, name, WAIT_S))
        self.point(x, y, button)

    def rows(self, title):
        """The sidebar tree's rows of the page, showing now."""
        return [node for role in ROW_ROLES for node in self.reader.find_all(role, title)]

    def row(self, title):
        return wait_for(f"the sidebar row {title!r}", lambda: (self.rows(title) or [None])[0], timeout=15)

    def row_menu(self, title, entry):
        """The sidebar row's page menu, opened with the secondary button."""
        self.point(*self.reader.centre(self.row(title)), 3)
        self.press("menu item", entry)

    def menu_bar(self, menu, entry):
        self.press("push button", menu)
        self.press("menu item", entry)

    def palette(self, query, combo="Return"):
        """Ctrl+K, the query, and the first hit opened with `combo`."""
        self.program.keys("ctrl+k")
        time.sleep(0.8)
        self.program.type(query)
        time.sleep(1.2)  # the results follow the typing after a short pause
        self.program.keys(combo)

    # -- what the window shows -----------------------------------------------

    def window_title(self):
        return self.program.xdotool("getwindowname", self.program.window, check=False)

    def wait_title(self, title):
        wanted = f"{title} — Vellumo"
        wait_for(f"the window title {wanted!r}", lambda: self.window_title() == wanted)

    def close(self):
        if self.program.close() != 0:
            raise RunFailed("closing did not end the program cleanly")


def escaped(text):
    return text.replace("'", "''")


def page_row(run, title):
    rows = run.sql(f"SELECT * FROM pages WHERE title = '{escaped(title)}'")
    return rows[0] if len(rows) == 1 else None


def blocks_of(run, uid):
    return run.sql(f"SELECT uid, type, text FROM blocks WHERE page_uid = '{uid}' ORDER BY sort_key")


def holds(blocks, wanted):
    """Whether the blocks are, in order, of the wanted types and hold the wanted words."""
    return len(blocks) == len(wanted) and all(
        block["type"] == kind and words in (block["text"] or "") for block, (kind, words) in zip(blocks, wanted))


def wait_blocks(run, title, wanted):
    page = wait_for(f"the page {title!r}", lambda: page_row(run, title))
    try:
        return wait_for(f"the blocks of {title!r}", lambda: holds(blocks_of(run, page["uid"]), wanted) and page,
                        timeout=10)
    except RunFailed:
        raise RunFailed(f"{title!r} holds {[(b['type'], b['text']) for b in blocks_of(run, page['uid'])]}, "
                        f"not {wanted}")


def what_pages_hold(run):
    """Each page's title and the texts of its blocks, for a failure to say."""
    try:
        return [(page["title"], [block["text"] for block in blocks_of(run, page["uid"])])
                for page in run.sql("SELECT uid, title FROM pages WHERE trashed_at IS NULL")]
    except RunFailed as failure:
        return f"unreadable ({failure})"


def wait_titled(run, program, title, check=None):
    """Waits until `check` (by default: a page of that title is stored)
    answers; a failure tells the window's title and what the pages hold."""
    try:
        return wait_for(f"the title {title!r}", check or (lambda: page_row(run, title)))
    except RunFailed:
        shown = program.xdotool("getwindowname", program.window, check=False)
        raise RunFailed(f"timed out waiting for the title {title!r}: the window's title is {shown!r}, "
                        f"the pages hold {what_pages_hold(run)}")


def type_lines(program, lines):
    for line in lines:
        text, newline = (line[:-1], True) if line.endswith("\n") else (line, False)
        if text:
            program.type(text)
        if newline:
            program.keys("Return")


def live_count(run):
    return run.sql("SELECT count(*) AS n FROM pages WHERE trashed_at IS NULL")[0]["n"]


def write_page(workspace, combo, page, parent=None):
    """A page made with `combo`, titled and written; it waits for each to be stored."""
    title, lines, wanted = page
    run = workspace.run
    before = live_count(run)
    workspace.program.keys(combo)
    wait_for("the new page", lambda: live_count(run) == before + 1)
    workspace.wait_title("Untitled")  # open, with its title ready for typing
    workspace.program.type(title)
    made = wait_titled(run, workspace.program, title)
    if parent and made["parent_uid"] != parent["uid"]:
        raise RunFailed(f"{title!r} is not under {parent['title']!r}")
    workspace.wait_title(title)
    workspace.program.keys("Return")
    type_lines(workspace.program, lines)
    return wait_blocks(run, title, wanted)


def open_tabs(run):
    """The stored tabs, in order: (tab id, page uid shown, page uids of its split panes)."""
    return [(tab.get("id"), tab.get("location", {}).get("uid"),
             [pane.get("location", {}).get("uid") for pane in tab.get("split", {}).get("panes", [])])
            for tab in run.preference_json("desktop_open_tabs", [])]


def step_workspace(run):
    """Writes three pages and a subpage, links two, opens them in tabs and a
    split, searches, trashes and restores; answers what the restart must show."""
    workspace = Workspace(run)
    program = workspace.program
    groceries = write_page(workspace, "ctrl+n", GROCERIES)
    reading = write_page(workspace, "ctrl+n", READING)
    notes = write_page(workspace, "ctrl+alt+n", SUBPAGE, parent=reading)
    ideas = write_page(workspace, "ctrl+n", IDEAS)

    # "[[" with the start of a title, and the page the menu suggests.
    program.type("[[Readi")
    time.sleep(1.2)
    program.keys("Return")
    wait_for("the link from Ideas to Reading", lambda: run.sql(
        f"SELECT count(*) AS n FROM links l JOIN blocks b ON b.uid = l.source_block_uid "
        f"WHERE b.page_uid = '{ideas['uid']}' AND l.target_page_uid = '{reading['uid']}'")[0]["n"] == 1)

    # The subpage shows under its page in the tree, opened by hand when the
    # tree did not open it.
    if not workspace.rows(SUBPAGE[0]):
        x, y, _, height = workspace.reader.extents(workspace.row(READING[0]))
        workspace.point(x + 12, y + height // 2, 1)
    workspace.row(SUBPAGE[0])
    expanded = wait_for("the stored expansion", lambda: run.preference_json("desktop_tree_expanded", []))
    if expanded != [reading["uid"]]:
        raise RunFailed(f"the stored expansion is {expanded}, not Reading")

    # Found by a word of its to-do and opened in place.
    workspace.palette("baker")
    workspace.wait_title(GROCERIES[0])
    # Found by a word of its list and opened in a new tab.
    before = {tab[0] for tab in open_tabs(run)}
    workspace.palette("Emma", "ctrl+Return")
    added = wait_for("the new tab", lambda: [(i, tab) for i, tab in enumerate(open_tabs(run)) if tab[0] not in before])
    if len(added) != 1 or added[0][1][1] != reading["uid"]:
        raise RunFailed(f"the new tabs are {added}, not one on Reading")
    # It opened behind the current one; its tab brings it to the front.
    workspace.press("push button", f"{READING[0]}, tab {added[0][0] + 1} of {len(open_tabs(run))}")
    workspace.wait_title(READING[0])
    # Ideas beside it, from its row's menu.
    workspace.row_menu(IDEAS[0], "Open to the Side")
    wait_for("the split", lambda: open_tabs(run)[added[0][0]][2] == [reading["uid"], ideas["uid"]])
    workspace.wait_title(IDEAS[0])

    # Trashed from the menu bar, restored from the trash banner of the page.
    workspace.menu_bar("Page", "Move to Trash")
    wait_for("Ideas in the trash", lambda: page_row(run, IDEAS[0])["trashed_at"] is not None)
    wait_for("Ideas gone from the tree", lambda: not workspace.rows(IDEAS[0]))
    workspace.press("push button", "Restore")
    wait_for("Ideas restored", lambda: page_row(run, IDEAS[0])["trashed_at"] is None)
    workspace.row(IDEAS[0])

    step_text_zoom(run, workspace)

    kept = {"tabs": open_tabs(run), "active": run.preference_text("desktop_active_tab"), "expanded": expanded,
            "title": workspace.window_title(),
            "blocks": {page["uid"]: blocks_of(run, page["uid"]) for page in (groceries, reading, notes, ideas)}}
    workspace.close()
    return kept


def step_text_zoom(run, workspace):
    """Ctrl+= twice makes the text of the whole window larger at once (the
    menu bar's words take more room) and is kept; Ctrl+0 brings it back."""
    def page_menu_width():
        return workspace.reader.extents(workspace.reader.find("push button", "Page", WAIT_S))[2]

    normal = page_menu_width()
    workspace.program.focus()
    workspace.program.keys("ctrl+equal", "ctrl+equal")
    wait_for("the kept zoom", lambda: stored_zoom(run) == 1.2)
    try:
        # The words grow by a fifth, the button's padding stays.
        wait_for("the larger text", lambda: page_menu_width() >= normal + 5, timeout=10)
    except RunFailed:
        raise RunFailed(f"the menu bar's Page is {page_menu_width()} wide at 120 per cent, {normal} at 100")
    workspace.program.keys("ctrl+0")
    wait_for("the text back at its size", lambda: page_menu_width() == normal)
    wait_for("the zoom kept as reset", lambda: stored_zoom(run) == 1.0)


def stored_zoom(run):
    text = run.preference_text("desktop_text_zoom")
    return float(text) if text else None


def step_restart(run, kept):
    """After the close, the next start shows what was there."""
    workspace = Workspace(run)
    workspace.row(SUBPAGE[0])  # the tree opens as it was
    # The active tab is the split one: both of its pages show, each with its close button.
    wait_for("the split's two pages", lambda: len(workspace.reader.find_all("push button", "Close This Page")) == 2)
    wait_for(f"the window title {kept['title']!r}", lambda: workspace.window_title() == kept["title"])
    for title in (GROCERIES[0], READING[0], IDEAS[0]):
        workspace.row(title)
    # Nothing was lost or written anew while the tabs and the tree came back.
    time.sleep(1.0)
    now = {"tabs": open_tabs(run), "active": run.preference_text("desktop_active_tab"),
           "expanded": run.preference_json("desktop_tree_expanded", [])}
    for key, value in now.items():
        if value != kept[key]:
            raise RunFailed(f"the {key} after the restart are {value}, not {kept[key]}")
    for uid, blocks in kept["blocks"].items():
        if blocks_of(run, uid) != blocks:
            raise RunFailed(f"the blocks of {uid} changed across the restart")
    return workspace


def step_killed_edit(run, workspace):
    """An edit, then SIGKILL two seconds after its last keystroke."""
    write_page(workspace, "ctrl+n", ("Before the kill", [KILLED_EDIT], [("paragraph", "typed two")]))
    time.sleep(2.0)
    workspace.program.kill()
    workspace = Workspace(run)
    found = run.sql(f"SELECT count(*) AS n FROM blocks WHERE text LIKE '%{KILLED_EDIT}%'")
    if found[0]["n"] != 1:
        raise RunFailed("the edit typed before the kill is not in the database")
    workspace.close()


OWN_BUS_FOLDER = "vellumo-newcomer-bus-"


def relaunch_for_screen_reader():
    """Runs this script again where the screen reader's bindings are (the
    system's interpreter) and inside a session bus of its own; once there,
    sets ScreenReader. Answers what is missing when it cannot, else none."""
    global ScreenReader
    if not os.environ.get(OWN_BUS_MARK):
        python = sys.executable
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            python = SYSTEM_PYTHON if os.path.exists(SYSTEM_PYTHON) else None
        if not python:
            return "no python3 with the AT-SPI bindings (python3-pyatspi)"
        if not shutil.which("dbus-run-session"):
            return "no dbus-run-session (dbus-daemon)"
        os.environ[OWN_BUS_MARK] = "1"
        # The accessibility bus's socket lives in the cache folder: one of
        # our own, so that runs beside this one keep theirs.
        own = tempfile.mkdtemp(prefix=OWN_BUS_FOLDER)
        os.environ["XDG_CACHE_HOME"] = own
        os.environ["XDG_RUNTIME_DIR"] = own
        os.execvp("dbus-run-session", ["dbus-run-session", "--", python, *sys.argv])
    try:
        import screen_reader
    except ImportError as error:
        return f"the AT-SPI bindings do not load here: {error}"

    class FreshReader(screen_reader.ScreenReader):
        """Asks the registry anew each time: what this process caches of
        it misses a program started again and the controls it shows later."""

        def application(self):
            screen_reader.pyatspi.Registry.getDesktop(0).clear_cache()
            found = super().application()
            if found is not None:
                found.clear_cache()
            return found

    ScreenReader = FreshReader
    return None


def kill_started():
    """Ends every program a run started that is still running."""
    for started in STARTED:
        if started.process.poll() is None:
            started.kill()


def end_run(display):
    """What every run does last: its programs, its display and its bus go."""
    kill_started()
    display.close()
    remove_own_bus_folder()


def remove_own_bus_folder():
    if os.environ.get(OWN_BUS_MARK) and OWN_BUS_FOLDER in os.environ.get("XDG_CACHE_HOME", ""):
        shutil.rmtree(os.environ["XDG_CACHE_HOME"], ignore_errors=True)


def main():
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    stop = preflight(__doc__, ("Xvfb", "xdotool", "sqlite3"), screen_reader=True)
    if stop is not None:
        return stop
    program = sys.argv[1]
    display = test_display()
    failed = False
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-newcomer-") as folder:
            run = Run(program, display, Path(folder))
            state = {}

            def restart_and_kill(r):
                step_killed_edit(r, step_restart(r, state["kept"]))

            steps = [("window frame kept across a close", step_window_frame),
                     ("pages written, linked, opened in tabs and a split, searched, trashed and restored",
                      lambda r: state.update(kept=step_workspace(r))),
                     ("tabs, split, tree and words back after a restart; an edit kept across a kill",
                      restart_and_kill)]
            failed = run_in_order(run, steps, display, "newcomer")
    finally:
        for started in STARTED:
            if started.process.poll() is None:
                started.kill()
        display.close()
        remove_own_bus_folder()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
