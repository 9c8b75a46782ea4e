#!/usr/bin/env python3
"""A newcomer's first runs of the real program, on an X display of its own.

The program starts on an empty data folder, is typed into with xdotool as a
person would, is closed and killed, and what it kept is read back with the
sqlite3 command-line tool and from its preference file:

  1. The first start creates the database; the window, moved and closed at
     once, keeps the frame it was closed with (written by the close check,
     not by the half-second save), and the next start opens it there.
  2. In the workspace: three pages made with Ctrl+N, each titled, one with a
     heading, a list item and a to-do; after closing and starting again,
     every row is in the database.
  3. An edit, then SIGKILL two seconds after its last keystroke: after a
     restart the edit is in the database.

Steps 2 and 3 need the workspace screen; they run when the program carries
it (its screen is named "workspace-shell") and are reported as skipped
otherwise. The whole script is skipped (exit code 77) when Xvfb, xdotool or
sqlite3 is missing. VELLUMO_TEST_DISPLAY names a running X display (with a
window manager) to use instead of a fresh Xvfb; VELLUMO_X_DISPLAY picks the
fresh Xvfb's display number (a free one otherwise).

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

SKIPPED = 77
WORKSPACE_SCREEN = b"workspace-shell"
WAIT_S = 30


class RunFailed(Exception):
    pass


def wait_for(what, check, timeout=WAIT_S, every=0.1):
    deadline = time.monotonic() + timeout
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
        if shutil.which("openbox"):
            self.manager = subprocess.Popen(["openbox"], env={**os.environ, "DISPLAY": self.name},
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)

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


def test_display():
    """The display named by VELLUMO_TEST_DISPLAY, else a fresh Xvfb."""
    shared = os.environ.get("VELLUMO_TEST_DISPLAY")
    return SharedDisplay(shared) if shared else Display(os.environ.get("VELLUMO_X_DISPLAY"))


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
            **(extra_env or {}),
        }
        (home / "runtime").mkdir(mode=0o700, exist_ok=True)
        self.log = open(home / "program.log", "ab")
        self.process = subprocess.Popen([path], env=self.env, stdout=self.log, stderr=self.log)
        self.window = wait_for("the main window", self.find_window)

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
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
        """Closes the window as its close button would, and waits for the end."""
        if self.display.manager:
            self.focus()
            self.keys("alt+F4")
        else:
            self.keys("ctrl+q")
        try:
            return self.process.wait(WAIT_S)
        except subprocess.TimeoutExpired:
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

    def start(self):
        return Program(self.program_path, self.display, self.home)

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


def carries_workspace(program):
    """Whether the program (or the application library beside it) holds the workspace screen."""
    folder = Path(program).resolve().parent
    # Qt keeps a literal name as UTF-16, so both forms are looked for.
    names = (WORKSPACE_SCREEN, WORKSPACE_SCREEN.decode().encode("utf-16-le"))
    for path in [Path(program), *folder.parent.rglob("libvellumo-app.so*")]:
        try:
            data = path.read_bytes()
            if any(name in data for name in names):
                return True
        except OSError:
            continue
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


PAGES = [
    # Return on the empty item after "milk" ends the list, as a person would.
    ("Groceries", ["# Weekly list\n", "- milk\n", "\n", "[] call the baker"]),
    ("Reading", ["Books to borrow"]),
    ("Ideas", ["A garden on the roof"]),
]


def new_page(program, title, lines):
    program.keys("ctrl+n")
    time.sleep(0.6)
    program.type(title)
    program.keys("Return")
    for line in lines:
        text, newline = (line[:-1], True) if line.endswith("\n") else (line, False)
        if text:
            program.type(text)
        if newline:
            program.keys("Return")


def step_three_pages(run):
    program = run.start()
    wait_for("the database", run.database_ready)
    time.sleep(1.0)  # the workspace's first frame
    program.focus()
    for title, lines in PAGES:
        new_page(program, title, lines)
    time.sleep(0.5)
    if program.close() != 0:
        raise RunFailed("closing after the edits did not end cleanly")

    program = run.start()
    wait_for("the database", run.database_ready)
    titles = [row["title"] for row in run.sql(
        "SELECT title FROM pages WHERE trashed_at IS NULL AND archived_at IS NULL ORDER BY created_at")]
    for title, _ in PAGES:
        if title not in titles:
            raise RunFailed(f"page {title!r} is not in the database: {titles}")
    types = [row["type"] for row in run.sql(
        "SELECT b.type FROM blocks b JOIN pages p ON p.uid = b.page_uid "
        "WHERE p.title = 'Groceries' ORDER BY b.sort_key")]
    for wanted in ("heading1", "bulleted", "todo"):
        if wanted not in types:
            raise RunFailed(f"no {wanted} block on Groceries: {types}")
    if program.close() != 0:
        raise RunFailed("the restart did not end cleanly")


def step_killed_edit(run):
    program = run.start()
    wait_for("the database", run.database_ready)
    time.sleep(1.0)
    program.focus()
    new_page(program, "Before the kill", ["typed two seconds before the end"])
    time.sleep(2.0)
    program.kill()

    program = run.start()
    wait_for("the database", run.database_ready)
    found = run.sql("SELECT count(*) AS n FROM blocks WHERE text LIKE '%typed two seconds before the end%'")
    if found[0]["n"] != 1:
        raise RunFailed("the edit typed before the kill is not in the database")
    program.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [tool for tool in ("Xvfb", "xdotool", "sqlite3") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIPPED
    program = sys.argv[1]
    display = test_display()
    failures = []
    skipped = []
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-newcomer-") as folder:
            run = Run(program, display, Path(folder))
            steps = [("window frame kept across a close", step_window_frame, False),
                     ("three pages kept across a restart", step_three_pages, True),
                     ("an edit kept across a kill", step_killed_edit, True)]
            workspace = carries_workspace(program)
            for name, step, needs_workspace in steps:
                if needs_workspace and not workspace:
                    skipped.append(name)
                    print(f"skipped: {name} (the program has no workspace screen yet)")
                    continue
                try:
                    step(run)
                    print(f"passed: {name}")
                except RunFailed as failure:
                    failures.append(name)
                    print(f"FAILED: {name}: {failure}")
                    log = Path(folder) / "program.log"
                    if log.exists():
                        print(log.read_text(errors="replace")[-3000:])
                    break  # later steps build on this one's data
    finally:
        display.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
