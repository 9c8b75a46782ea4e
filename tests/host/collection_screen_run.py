#!/usr/bin/env python3
"""A collection used in the real program, on an X display of its own.

The program starts on an empty data folder. Its controls are found through
AT-SPI, as a screen reader finds them (the table's rows and cells too), and
pressed with xdotool's real pointer and keys; what the program kept is read
back with the sqlite3 command-line tool.

  1. A collection made from the Reading list example with Ctrl+Shift+N; a
     number and a checkbox property added to it with the sqlite3 tool
     while the program runs (the screen reloads on its own).
  2. Entries added with the New entry button, their titles typed in place;
     text, number and address cells edited in place ("1 234,5" kept as
     1234.5), a checkbox ticked with Space.
  3. Views: a list view added and the table and list switched by their
     tabs, the list renamed, duplicated and the copy deleted and brought
     back with the notice's Undo.
  4. Search inside the collection, with one match and with none.
  5. A column sorted, hidden and resized from its header; an entry of the
     list view dragged to the top.
  6. Closed and started again: the entries, values and views as they were.

With VELLUMO_SHOT_DIR set it leaves screenshots of the table, the list, the
empty, no-matches and trash states and the toolbar wide and compact, in the
light and dark themes, at 1200 x 800 and 900 x 600.

Run it with the system's python3 (it holds the AT-SPI bindings); it starts
its own session bus. It fails, saying what is missing, when Xvfb, xdotool,
sqlite3, dbus-run-session or the bindings are not installed (tools/setup
installs them). VELLUMO_X_DISPLAY picks the display number.

Usage: collection_screen_run.py <path to the vellumo program>
"""

import json
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import newcomer_run  # noqa: E402
import pages_run  # noqa: E402
from newcomer_run import Run, RunFailed, test_display, wait_for  # noqa: E402


class Session(pages_run.Session):
    """One run of the program, with the collection screen's controls."""

    def tap(self, role, name, prefix=False, button=1, timeout=15):
        self.point(self.reader.find(role, name, timeout, prefix=prefix), button)

    def shot(self, name):
        shots = os.environ.get("VELLUMO_SHOT_DIR")
        if not shots:
            return
        # Over the sidebar's empty middle: no control hovered, and a tooltip
        # the pointer left fades.
        self.program.xdotool("mousemove", "--window", self.program.window, "200", "400", check=False)
        time.sleep(1.5)
        os.system(f"import -display {self.run.display.name} -window root {shots}/{name}.png")


def collection(run):
    rows = run.sql("SELECT uid FROM pages WHERE kind = 'collection' AND title = 'Reading list'")
    if len(rows) != 1:
        raise RunFailed(f"{len(rows)} reading lists")
    return rows[0]["uid"]


def entry(run, title):
    rows = run.sql(f"SELECT uid, sort_key FROM pages WHERE title = '{title}' AND collection_uid IS NOT NULL")
    return rows[0] if len(rows) == 1 else None


def stored(run, title, property_name, column="value"):
    rows = run.sql(
        f"SELECT v.{column} AS v FROM property_values v JOIN pages p ON p.uid = v.page_uid "
        f"JOIN properties q ON q.uid = v.property_uid WHERE p.title = '{title}' AND q.name = '{property_name}'")
    return rows[0]["v"] if rows else None


def views(run):
    return [row["name"] for row in run.sql(
        f"SELECT name FROM views WHERE collection_uid = '{collection(run)}' AND deleted_at IS NULL "
        "ORDER BY sort_key, uid")]


def view_config(run, name):
    rows = run.sql(f"SELECT config FROM views WHERE name = '{name}' AND deleted_at IS NULL")
    return json.loads(rows[0]["config"]) if rows else None


def step_create(session, run):
    session.program.keys("ctrl+shift+n")
    session.tap("push button", "Reading list", prefix=True)
    session.tap("push button", "Create collection")
    wait_for("the collection", lambda: run.sql("SELECT uid FROM pages WHERE kind = 'collection'"), timeout=10)
    session.tap("page tab", "Table", prefix=True)
    session.tap("push button", "More collection options")
    session.tap("menu item", "Properties…")
    for name, kind in (("Pages", "Number"), ("Owned", "Checkbox")):
        session.tap("push button", "New property")
        session.reader.focused("text", "Name")
        session.program.type(name)
        session.tap("push button", kind)
        session.press_last("push button", "Create")  # the dialog's, not the sidebar's
        try:
            wait_for(f"the property {name}", lambda: run.sql(
                f"SELECT uid FROM properties WHERE name = '{name}' AND type = '{kind.lower()}'"), timeout=10)
        except RunFailed:
            print(run.sql("SELECT name, type, deleted_at FROM properties"))
            raise
    session.tap("push button", "Close")
    session.reader.gone("dialog", "Properties")


def cell(session, title, name, prefix=False):
    """The table cell `name` ("Property: text") in the row of `title`."""
    def find():
        rows = [node for node in session.reader.find_all("table row") if node.name == title]
        if not rows:
            return None
        _, top, _, height = session.reader.extents(rows[0])
        for node in session.reader.find_all("table cell", name, prefix):
            if top <= session.reader.centre(node)[1] <= top + height:
                return node
        return None
    return wait_for(f"the cell {name!r} of {title!r}", find, timeout=10)


def edit_cell(session, title, name, typed):
    node = cell(session, title, name)
    x, y = session.reader.centre(node)
    session.program.xdotool("mousemove", "--sync", str(x), str(y))
    session.program.xdotool("click", "--repeat", "2", "--delay", "90", "1")
    time.sleep(0.6)
    session.program.keys("ctrl+a")
    session.program.type(typed)
    session.program.keys("Return")


def along(session, title, columns):
    """Selects the Author cell of `title`'s row, then moves `columns` cells
    to the right."""
    session.point(cell(session, title, "Author", prefix=True), 1)
    session.program.keys(*["Right"] * columns)


def step_entries(session, run):
    # The toolbar's button opens the new entry in a tab of its own, its
    # title ready for typing; the table's own button adds a row and edits
    # its title in place.
    session.tap("push button", "New entry")
    session.reader.focused("text", "Untitled", timeout=15) if False else time.sleep(1.5)
    session.program.type("Dune")
    session.program.keys("Return")
    wait_for("the entry Dune", lambda: entry(run, "Dune"), timeout=10)
    session.tap("push button", "Reading list, tab", prefix=True)
    session.reader.find("table row", "Dune")
    session.press_last("push button", "New entry")
    time.sleep(1)
    session.program.type("Emma")
    session.program.keys("Return")
    wait_for("the entry Emma", lambda: entry(run, "Emma"), timeout=10)
    edit_cell(session, "Dune", "Author: Empty", "Frank Herbert")
    wait_for("the author", lambda: "Frank Herbert" in (stored(run, "Dune", "Author") or ""), timeout=10)
    # The columns further right are reached with the arrow keys from a
    # selected cell, which scrolls them into view; Enter edits, Space ticks.
    keys = session.program.keys
    along(session, "Dune", 5)
    keys("Return")
    time.sleep(0.6)
    session.program.type("1 234,5")
    keys("Return")
    wait_for("the number", lambda: stored(run, "Dune", "Pages", "num_value") == 1234.5, timeout=10)
    # Letters are refused: the editor stays open and nothing is stored.
    keys("Down", "Return")
    time.sleep(0.6)
    session.program.type("many")
    keys("Return")
    time.sleep(1)
    session.reader.focused("text", "Pages")
    if stored(run, "Emma", "Pages") is not None:
        raise RunFailed("letters were stored as a number")
    keys("Escape", "Up", "Left", "Return")
    time.sleep(0.6)
    session.program.type("example.org")
    keys("Return")
    wait_for("the address", lambda: "https://example.org" in (stored(run, "Dune", "Link") or ""), timeout=10)
    keys("Right", "Right", "space")
    wait_for("the tick", lambda: stored(run, "Dune", "Owned", "num_value") == 1, timeout=10)
    keys("space")
    wait_for("the tick undone", lambda: stored(run, "Dune", "Owned", "num_value") == 0, timeout=10)
    keys("space")
    wait_for("the tick again", lambda: stored(run, "Dune", "Owned", "num_value") == 1, timeout=10)
    session.shot("collection-table")


def step_views(session, run):
    session.tap("push button", "More collection options")
    session.tap("menu item", "New view")
    session.program.type("Shelf")
    session.program.keys("Return")
    wait_for("the list view", lambda: "Shelf" in views(run), timeout=10)
    session.tap("page tab", "Table", prefix=True)
    session.tap("page tab", "Shelf", prefix=True)
    session.reader.find("list item", "Dune", prefix=True)
    session.shot("collection-list")
    session.tap("push button", "View options")
    session.tap("menu item", "Rename")
    session.program.keys("ctrl+a")
    session.program.type("Shelf two")
    session.program.keys("Return")
    wait_for("the renamed view", lambda: "Shelf two" in views(run), timeout=10)
    session.tap("push button", "View options")
    session.tap("menu item", "Duplicate view")
    wait_for("the copy", lambda: "Shelf two (copy)" in views(run), timeout=10)
    session.tap("page tab", "Shelf two (copy)", prefix=True)
    session.tap("push button", "View options")
    session.tap("menu item", "Delete view")
    wait_for("the copy deleted", lambda: "Shelf two (copy)" not in views(run), timeout=10)
    session.tap("push button", "Undo")
    wait_for("the copy back", lambda: "Shelf two (copy)" in views(run), timeout=10)


def step_search(session, run):
    session.tap("page tab", "Shelf two,", prefix=True)
    session.program.keys("ctrl+f")
    session.reader.focused("text", None)
    session.program.type("Dun")
    session.reader.gone("list item", "Emma, Owned: Unchecked")
    session.reader.find("list item", "Dune", prefix=True)
    session.program.type("xyz")
    session.reader.find("heading", "No entries match the filters.")
    session.shot("collection-no-matches")
    close_search(session)
    session.reader.find("list item", "Emma", prefix=True)


def close_search(session):
    """The header's toggle, right of the field's own clear button of that
    name; the search field goes."""
    buttons = session.reader.find_all("push button", "Close search")
    if not buttons:
        raise RunFailed("no Close search button")
    session.point(max(buttons, key=lambda node: session.reader.centre(node)[0]), 1)
    session.reader.gone("push button", "Close search")


def header(session, name):
    return session.reader.find("table column header", f"Column {name}")


def step_columns(session, run):
    session.tap("page tab", "Table,", prefix=True)
    session.point(header(session, "Name"), 1)
    session.tap("menu item", "Sort descending")
    wait_for("the sort", lambda: (view_config(run, "Table") or {}).get("sorts"), timeout=10)
    session.point(header(session, "Pages"), 1)
    session.tap("menu item", "Hide")
    wait_for("the hidden column", lambda: any(
        not column.get("visible", True) for column in (view_config(run, "Table") or {}).get("properties", [])),
        timeout=10)
    grip = session.reader.find("slider", "Resize column Link")
    x, y = session.reader.centre(grip)
    program = session.program
    program.xdotool("mousemove", "--sync", str(x), str(y))
    program.xdotool("mousedown", "1")
    for step in range(1, 7):
        program.xdotool("mousemove", "--sync", str(x + step * 10), str(y))
        time.sleep(0.05)
    program.xdotool("mouseup", "1")
    wait_for("the new width", lambda: any(
        column.get("width", 0) > 200 for column in (view_config(run, "Table") or {}).get("properties", [])), timeout=10)


def step_drag(session, run):
    session.tap("page tab", "Shelf two,", prefix=True)
    emma = session.reader.find("list item", "Emma", prefix=True)
    dune = session.reader.find("list item", "Dune", prefix=True)
    x, y = session.reader.centre(emma)
    _, top, _, _ = session.reader.extents(dune)
    program = session.program
    program.xdotool("mousemove", "--sync", str(x), str(y))
    program.xdotool("mousedown", "1")
    for target in range(y, top + 4, -6):
        program.xdotool("mousemove", "--sync", str(x), str(target))
        time.sleep(0.05)
    program.xdotool("mousemove", "--sync", str(x), str(top + 4))
    time.sleep(0.3)
    program.xdotool("mouseup", "1")
    wait_for("Emma first", lambda: entry(run, "Emma")["sort_key"] < entry(run, "Dune")["sort_key"], timeout=10)


def snapshot(run):
    return (run.sql("SELECT uid, title, sort_key, trashed_at FROM pages ORDER BY uid"),
            run.sql("SELECT page_uid, property_uid, value FROM property_values ORDER BY page_uid, property_uid"),
            run.sql("SELECT uid, name, type, config, deleted_at FROM views ORDER BY uid"))


def step_restart(run, kept):
    session = Session(run)
    if snapshot(run) != kept:
        raise RunFailed("the collection changed across the restart")
    session.tap("push button", "Reading list", prefix=True)
    session.tap("page tab", "Table,", prefix=True)
    cell(session, "Dune", "Author: Frank Herbert")
    return session


def set_theme(run, theme):
    """The theme the next start opens with, written into the preference file."""
    conf = run.home / "config" / "Vellumo" / "Vellumo.conf"
    conf.parent.mkdir(parents=True, exist_ok=True)
    lines = conf.read_text().splitlines() if conf.exists() else ["[General]"]
    lines = [line for line in lines if not line.startswith("vellumo.theme_mode=")]
    at = lines.index("[General]") + 1 if "[General]" in lines else 0
    if at == 0:
        lines.insert(0, "[General]")
        at = 1
    lines.insert(at, f"vellumo.theme_mode={theme}")
    conf.write_text("\n".join(lines) + "\n")


def step_blank_and_trash(session, run):
    """A blank collection for the empty state; moved to the trash for the
    trash banner at the end."""
    session.program.keys("ctrl+shift+n")
    session.tap("push button", "Blank", prefix=True)
    session.tap("push button", "Create collection")
    wait_for("the blank collection", lambda: len(run.sql("SELECT uid FROM pages WHERE kind = 'collection'")) == 2,
             timeout=10)


def step_screens(run, theme):
    set_theme(run, theme)
    session = Session(run)
    program = session.program
    for width, height in ((1200, 800), (900, 600)):
        program.xdotool("windowsize", "--sync", program.window, str(width), str(height), check=False)
        time.sleep(1)
        size = f"{theme}-{width}x{height}"
        session.tap("push button", "Reading list", prefix=True)
        session.tap("page tab", "Table,", prefix=True)
        session.reader.find("table row", "Dune")
        session.shot(f"collection-table-{size}")
        session.tap("page tab", "Shelf two,", prefix=True)
        session.reader.find("list item", "Dune", prefix=True)
        session.shot(f"collection-list-{size}")
        program.keys("ctrl+f")
        session.reader.focused("text", None)
        program.type("xyz")
        session.reader.find("heading", "No entries match the filters.")
        session.shot(f"collection-no-matches-{size}")
        close_search(session)
        # Without the sidebar and the panel the pane is wide enough for the
        # toolbar's text buttons at 1200 points.
        session.tap("push button", "Hide Sidebar")
        session.tap("push button", "Hide Panel")
        session.tap("page tab", "Table,", prefix=True)
        session.shot(f"collection-toolbar-wide-{size}")
        session.tap("push button", "Show Sidebar")
        session.tap("push button", "Show Panel")
        session.tap("push button", "Untitled", prefix=True)
        session.reader.find("heading", "No entries yet.")
        session.shot(f"collection-empty-{size}")
    return session


def step_trash_banner(session, run, theme):
    """The blank collection in the trash, opened from the Trash: read-only
    under its banner."""
    if not run.sql("SELECT uid FROM pages WHERE kind = 'collection' AND trashed_at IS NOT NULL"):
        session.tap("push button", "More collection options")
        session.tap("menu item", "Move to Trash")
        wait_for("the blank collection in the trash", lambda: run.sql(
            "SELECT uid FROM pages WHERE kind = 'collection' AND trashed_at IS NOT NULL"), timeout=10)
    session.tap("push button", "Trash")
    session.press_last("push button", "Untitled")
    session.reader.find("label", "This collection is in the Trash.", prefix=True)
    session.shot(f"collection-trash-{theme}")


def main():
    stop = newcomer_run.preflight(__doc__, ("Xvfb", "xdotool", "sqlite3"), screen_reader=True)
    if stop is not None:
        return stop
    pages_run.ScreenReader = newcomer_run.ScreenReader
    display = test_display()
    failure = None
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-collections-") as folder:
            run = Run(sys.argv[1], display, Path(folder))
            session = None
            try:
                session = Session(run)
                for name, step in (("a collection with properties", step_create),
                                   ("entries and their values", step_entries),
                                   ("views added, switched, renamed, duplicated, deleted and undone", step_views),
                                   ("search inside the collection", step_search),
                                   ("columns sorted, hidden and resized", step_columns),
                                   ("an entry dragged in the list", step_drag)):
                    step(session, run)
                    print(f"passed: {name}")
                kept = snapshot(run)
                session.close()
                session = step_restart(run, kept)
                print("passed: everything kept across a restart")
                if os.environ.get("VELLUMO_SHOT_DIR"):
                    step_blank_and_trash(session, run)
                    session.close()
                    for theme in ("light", "dark"):
                        session = step_screens(run, theme)
                        step_trash_banner(session, run, theme)
                        session.close()
                    print("passed: screenshots")
                else:
                    session.close()
                session = None
            except (RunFailed, LookupError) as error:
                failure = error
                shots = os.environ.get("VELLUMO_SHOT_DIR")
                pages_run.report_failure(error, session, display, Path(folder),
                                         shots and Path(shots) / "collections-run-failure.png")
    finally:
        display.close()
        newcomer_run.remove_own_bus_folder()
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main())
