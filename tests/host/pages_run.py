#!/usr/bin/env python3
"""Organising pages in the real program, on an X display of its own.

The program starts on an empty data folder. Its controls are found through
AT-SPI, as a screen reader finds them, and pressed with xdotool's real
pointer and keys; what the program kept is read back with the sqlite3
command-line tool and from its preference file.

  1. Pages made with Ctrl+N and with the sidebar's create button; subpages
     made with a tree row's add button, which opens the parent in the tree.
  2. From the tree rows' menus: Move Up, Move to… through the move dialog
     and its undo in the notice, Pin, Duplicate of a page with subpages,
     Archive and Move to Trash.
  3. In the Trash: Restore, then Empty with its confirmation.
  4. Every tab closed, then page after page opened from the tree: each
     click replaces the preview tab's page, and the program goes on.
  5. Closed and started again: every page as it was, and the tree opens
     with the same pages expanded.
  6. Pages whose parents run in a circle, written with the sqlite3 tool:
     the sidebar and the move dialog still answer.

Run it with the system's python3 (it holds the AT-SPI bindings); it starts
its own session bus. It fails, saying what is missing, when Xvfb, xdotool,
sqlite3, dbus-run-session or the bindings are not installed (tools/setup
installs them). VELLUMO_X_DISPLAY picks the display number (a free one
otherwise).

Usage: pages_run.py <path to the vellumo program>
"""

import json
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import newcomer_run  # noqa: E402
from newcomer_run import Program, Run, RunFailed, test_display, wait_for  # noqa: E402

ScreenReader = None
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}


class Session:
    """One run of the program, driven through its controls."""

    def __init__(self, run):
        self.run = run
        self.program = Program(run.program_path, run.display, run.home,
                               {**ACCESSIBLE, "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        self.reader = ScreenReader(self.program.process.pid)
        wait_for("the database", run.database_ready)
        # The workspace's sidebar is up; a start on a loaded machine, with
        # the accessibility bus coming up beside it, can take a while.
        self.reader.find("push button", "Create", timeout=2 * newcomer_run.WAIT_S)
        self.program.focus()

    # -- finding and pressing -------------------------------------------------

    def tree_item(self, title, timeout=15):
        return self.reader.find("table cell", title, timeout)

    def point(self, node, button=None):
        x, y = self.reader.centre(node)
        self.program.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.25)
        if button:
            self.program.xdotool("click", str(button))
            time.sleep(0.4)

    def press(self, role, name, timeout=15):
        self.point(self.reader.find(role, name, timeout), 1)

    def press_last(self, role, name, timeout=15):
        """The control of that name opened last: the one in a dialog or
        pane that came over the others."""
        self.reader.find(role, name, timeout)
        self.point(self.reader.find_all(role, name)[-1], 1)

    def row_menu(self, title, entry):
        """The tree row's page menu, opened with the secondary button."""
        self.point(self.tree_item(title), 3)
        self.press("menu item", entry)

    def type_title(self, title):
        # A new page opens with its empty title focused, ready for typing.
        self.reader.focused("text", "Untitled")
        self.program.type(title)
        self.program.keys("Return")
        time.sleep(0.6)

    # -- what the program kept ------------------------------------------------

    def page(self, title):
        rows = self.run.sql(f"SELECT * FROM pages WHERE title = '{title}'")
        if len(rows) != 1:
            raise RunFailed(f"{len(rows)} pages titled {title!r}")
        return rows[0]

    def wait_page(self, what, title, check):
        return wait_for(f"{title!r} {what}", lambda: self.first_page(title, check), timeout=10)

    def first_page(self, title, check):
        rows = self.run.sql(f"SELECT * FROM pages WHERE title = '{title}'")
        return rows[0] if len(rows) == 1 and check(rows[0]) else None

    def tree_titles(self):
        return [node.name for node in self.reader.find_all("table cell")]

    def close(self):
        if self.program.close() != 0:
            raise RunFailed("closing did not end the program cleanly")


def top_level(run):
    return [row["title"] for row in run.sql(
        "SELECT title FROM pages WHERE parent_uid IS NULL AND trashed_at IS NULL AND archived_at IS NULL "
        "ORDER BY sort_key, uid")]


def step_create(session, run):
    for title in ("Alpha", "Beta", "Gamma"):
        session.program.keys("ctrl+n")
        session.type_title(title)
    session.press("push button", "Create")
    session.press("menu item", "New page")
    session.type_title("Delta")
    wait_for("four top-level pages", lambda: top_level(run) == ["Alpha", "Beta", "Gamma", "Delta"], timeout=10)

    alpha = session.page("Alpha")
    session.point(session.tree_item("Alpha"))
    session.press("push button", "New Subpage")
    session.type_title("Alpha child")
    child = session.wait_page("under Alpha", "Alpha child", lambda p: p["parent_uid"] == alpha["uid"])
    session.point(session.tree_item("Alpha child"))
    session.press("push button", "New Subpage")
    session.type_title("Alpha grandchild")
    session.wait_page("under Alpha child", "Alpha grandchild", lambda p: p["parent_uid"] == child["uid"])
    # Each new subpage opened its parent: the whole branch shows.
    session.tree_item("Alpha grandchild")
    expanded = wait_for("the expansion to be stored", lambda: run.stored_preference("desktop_tree_expanded"))
    if set(json.loads(expanded.strip('"').replace('\\"', '"'))) != {alpha["uid"], child["uid"]}:
        raise RunFailed(f"stored expansion {expanded} is not Alpha and Alpha child")


def step_menus(session, run):
    session.row_menu("Gamma", "Move Up")
    wait_for("Gamma before Beta", lambda: top_level(run) == ["Alpha", "Gamma", "Beta", "Delta"], timeout=10)

    # Into itself: the dialog says why and keeps the page where it is.
    session.row_menu("Alpha", "Move to…")
    session.press_last("table cell", "Alpha")  # the dialog's row, after the tree's
    session.reader.find("label", "A page can't be moved inside itself.")
    session.press("push button", "Cancel")
    session.reader.gone("push button", "Move here")
    if session.page("Alpha")["parent_uid"] is not None:
        raise RunFailed("Alpha moved")

    before = session.page("Delta")
    session.row_menu("Delta", "Move to…")
    session.press_last("table cell", "Beta")
    session.press("push button", "Move here")
    # The move's notice, with its Undo, lasts five seconds: on a loaded
    # machine reading the database first could outlast it. The notice comes
    # only once the move is stored; its Undo is pressed while it is there.
    session.press("push button", "Undo")
    session.wait_page("back at the top level", "Delta",
                      lambda p: p["parent_uid"] is None and p["sort_key"] == before["sort_key"])

    session.row_menu("Beta", "Pin")
    session.wait_page("pinned", "Beta", lambda p: p["favorite_key"] is not None)

    session.row_menu("Alpha", "Duplicate")
    copy = session.wait_page("copied", "Alpha (copy)", lambda p: p["parent_uid"] is None)
    copied = run.sql(
        "WITH RECURSIVE t(uid) AS (SELECT ? UNION ALL SELECT p.uid FROM pages p JOIN t ON p.parent_uid = t.uid) "
        .replace("?", f"'{copy['uid']}'") + "SELECT p.title FROM pages p JOIN t ON p.uid = t.uid ORDER BY p.title")
    if [row["title"] for row in copied] != ["Alpha (copy)", "Alpha child", "Alpha grandchild"]:
        raise RunFailed(f"the copy's subtree is {copied}")
    if top_level(run)[:2] != ["Alpha", "Alpha (copy)"]:
        raise RunFailed(f"the copy is not right after its source: {top_level(run)}")

    session.row_menu("Gamma", "Archive")
    session.wait_page("archived", "Gamma", lambda p: p["archived_at"] is not None)
    session.row_menu("Delta", "Move to Trash")
    session.wait_page("in the trash", "Delta", lambda p: p["trashed_at"] is not None)
    session.row_menu("Alpha (copy)", "Move to Trash")
    session.wait_page("in the trash", "Alpha (copy)", lambda p: p["trashed_at"] is not None)
    session.reader.gone("table cell", "Alpha (copy)")


def step_trash(session, run):
    session.press("push button", "Trash")
    delta = session.reader.find("push button", "Delta")
    _, top, _, height = session.reader.extents(delta)
    restore = [node for node in session.reader.find_all("push button", "Restore")
               if top <= session.reader.centre(node)[1] <= top + height]
    if len(restore) != 1:
        raise RunFailed("the trashed page's row has no Restore button")
    session.point(restore[0], 1)
    session.wait_page("restored", "Delta", lambda p: p["trashed_at"] is None)
    session.press("push button", "Empty")
    session.reader.find("dialog", None)
    session.press_last("push button", "Empty")  # the question's, opened last
    wait_for("the copies to be gone", lambda: run.sql(
        "SELECT count(*) AS n FROM pages WHERE title LIKE 'Alpha%'")[0]["n"] == 3, timeout=10)
    if run.sql("SELECT count(*) AS n FROM pages WHERE trashed_at IS NOT NULL")[0]["n"] != 0:
        raise RunFailed("pages are left in the trash")
    session.reader.find("table cell", "Delta")


def step_page_after_page(session, run):
    program = session.program
    for _ in range(10):  # the last one leaves a new tab
        program.keys("ctrl+w")
        time.sleep(0.3)
    for title in ("Alpha", "Beta", "Delta", "Alpha child", "Alpha", "Beta"):
        session.point(session.tree_item(title), 1)
        wanted = f"{title} — Vellumo"
        wait_for(f"the window title {wanted!r}",
                 lambda: program.xdotool("getwindowname", program.window, check=False) == wanted, timeout=10)
        time.sleep(0.5)  # the pane that left goes after the click
        if program.process.poll() is not None:
            raise RunFailed(f"the program ended when {title!r} replaced the preview tab's page")
    wait_for("the one preview tab to be stored", lambda: len(run.preference_json("desktop_open_tabs", [])) == 1,
             timeout=10)


def snapshot(run):
    return run.sql("SELECT uid, parent_uid, title, sort_key, favorite_key, archived_at, trashed_at FROM pages "
                   "ORDER BY uid")


def step_restart(run, kept):
    session = Session(run)
    if snapshot(run) != kept:
        raise RunFailed("the pages changed across the restart")
    # The stored expansion opens the branch again without a click.
    session.tree_item("Alpha grandchild")
    shown = session.tree_titles()
    for title in ("Alpha", "Alpha child", "Alpha grandchild", "Beta", "Delta"):
        if title not in shown:
            raise RunFailed(f"{title!r} is not in the tree after the restart: {shown}")
    if "Gamma" in shown:
        raise RunFailed("the archived page shows in the tree")
    session.reader.find("push button", "Beta")  # the pinned row
    return session


def step_cycle(run):
    loop = run.sql("SELECT uid FROM pages WHERE title = 'Alpha child'")[0]["uid"]
    grand = run.sql("SELECT uid FROM pages WHERE title = 'Alpha grandchild'")[0]["uid"]
    run.sql(f"UPDATE pages SET parent_uid = '{grand}' WHERE uid = '{loop}'")
    session = Session(run)
    shown = session.tree_titles()
    if "Alpha" not in shown or "Alpha child" in shown:
        raise RunFailed(f"the tree with a circle shows {shown}")
    session.row_menu("Beta", "Move to…")
    session.press("panel", "Search for a page")
    session.program.type("grandchild")
    # The hit's path ends where the circle closes; browsing into it shows
    # the level below, the other page of the circle.
    session.press_last("table cell", "Alpha grandchild")
    session.reader.find("table cell", "Alpha child")
    session.reader.find("push button", "Move here")
    session.press("push button", "Cancel")
    session.reader.gone("push button", "Move here")
    session.tree_item("Beta")
    return session


def report_failure(error, session, display, folder, shot):
    """What a failed run leaves to look at: the error, the controls showing
    and the end of the program's log, printed; the screen in `shot` when
    one is named. The program is killed."""
    print(f"FAILED: {error}")
    if session and shot:
        session.program.xdotool("mousemove", "0", "0", check=False)
        os.system(f"import -display {display.name} -window root {shot}")
    if session:
        print(session.reader.dump()[-4000:])
    log = folder / "program.log"
    if log.exists():
        print(log.read_text(errors="replace")[-3000:])
    if session:
        session.program.kill()


def main():
    # Again under the interpreter that holds the AT-SPI bindings, on a
    # session bus of its own.
    stop = newcomer_run.preflight(__doc__, ("Xvfb", "xdotool", "sqlite3"), screen_reader=True)
    if stop is not None:
        return stop
    global ScreenReader
    ScreenReader = newcomer_run.ScreenReader
    display = test_display()
    shots = os.environ.get("VELLUMO_SHOT_DIR")
    failure = None
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-pages-") as folder:
            run = Run(sys.argv[1], display, Path(folder))
            session = None
            try:
                session = Session(run)
                for name, step in (("pages and subpages made", step_create),
                                   ("tree menus", step_menus),
                                   ("trash restored and emptied", step_trash),
                                   ("page after page in the preview tab", step_page_after_page)):
                    step(session, run)
                    print(f"passed: {name}")
                kept = snapshot(run)
                session.close()
                session = step_restart(run, kept)
                print("passed: everything kept across a restart")
                session.close()
                session = step_cycle(run)
                print("passed: a circle of parents")
                session.close()
                session = None
            except (RunFailed, LookupError) as error:
                failure = error
                report_failure(error, session, display, Path(folder), shots and Path(shots) / "pages-run-failure.png")
    finally:
        display.close()
        newcomer_run.remove_own_bus_folder()
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main())
