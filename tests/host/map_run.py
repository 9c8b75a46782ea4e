#!/usr/bin/env python3
"""The map of a large workspace in the real program, on an X display of its
own, in the light or the dark theme.

A workspace of 5,000 linked pages is written with the sqlite3 tool while the
program is closed (every page links to three others, a few pages gather
most links, and every tenth page is a subpage). Then, as a user would:

  1. View › Map opens the whole map: its header offers Filters, the map
     shows the 2,000 most connected pages (the notice says so) and the
     picture has drawn nodes on the canvas.
  2. Filters › Show hierarchy is switched on and off again from the filter
     bar; the map is arranged anew each time.
  3. The wheel zooms in over the canvas and a drag pans it; the picture
     changes each time.
  4. A click on a node shows its preview card in the map's inspector (with
     its "Open in New Tab" button); a double click opens the page, as the
     window title tells.
  5. The opened page's inspector shows its Local Map.

Screenshots of every step go to VELLUMO_SHOT_DIR ("map-<step>-<theme>.png")
when it is set. Run it with the system's python3 (it holds the AT-SPI
bindings); it fails, saying what is missing, when Xvfb, xdotool, sqlite3,
ImageMagick, dbus-run-session or the bindings are not installed (tools/setup
installs them).

Usage: map_run.py <path to the vellumo program> light|dark
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import first_hour_run  # noqa: E402
import newcomer_run  # noqa: E402
from newcomer_run import Run, RunFailed, wait_for  # noqa: E402

PAGES = 5000
LINKS_PER_PAGE = 3
BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def uid(i):
    return f"{i + 1:032x}"


def title(i):
    return f"Note {i:04d}"


def sort_key(i):
    """Integer keys of three digits: "c000", "c001", ..."""
    digits = ""
    for _ in range(3):
        i, rest = divmod(i, 62)
        digits = BASE62[rest] + digits
    return "c" + digits


def workspace_sql(edited_ms):
    """The statements that write the workspace's pages and links."""
    rows = []
    for i in range(PAGES):
        parent = f"'{uid(i // 10)}'" if i % 10 == 5 else "NULL"
        rows.append(f"('{uid(i)}', {parent}, 'page', '{title(i)}', '{sort_key(i)}', {edited_ms}, {edited_ms},"
                    f" {edited_ms - i * 1000}, 'h')")
    links = []
    for i in range(PAGES):
        for k in range(LINKS_PER_PAGE):
            # Skewed targets: low numbers gather most of the links.
            target = (i * 7919 + k * 104729) % PAGES
            target = target * target // PAGES * target // PAGES
            if target != i:
                links.append(f"('{uid(i)}', 'link-{i}-{k}', '{uid(target)}', 'page')")
    return ("BEGIN;\n"
            "INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) VALUES\n"
            + ",\n".join(rows) + ";\n"
            "INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES\n"
            + ",\n".join(links) + ";\nCOMMIT;\n")


def write_workspace(run):
    result = subprocess.run(["sqlite3", str(run.database)], input=workspace_sql(int(time.time() * 1000)),
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise RunFailed(f"sqlite3 could not write the workspace: {result.stderr.strip()}")
    count = run.sql("SELECT count(*) AS n FROM pages")[0]["n"]
    if count < PAGES:
        raise RunFailed(f"the workspace holds {count} pages")


class MapSession(first_hour_run.Session):
    def named(self, prefix):
        """The showing control, of any role, whose name starts with `prefix`."""
        for node in self.reader.nodes():
            try:
                if (node.name or "").startswith(prefix) and self.reader.showing(node):
                    return node
            except Exception:  # noqa: BLE001 - a control gone while it is read
                continue
        return None

    def wait_named(self, prefix):
        return wait_for(f"a control named {prefix!r}", lambda: self.named(prefix), timeout=newcomer_run.WAIT_S)

    def canvas(self):
        return self.wait_named("Map of connections")

    def canvas_box(self):
        x, y, width, height = self.reader.extents(self.canvas())
        if width < 200 or height < 200:
            raise RunFailed(f"the map's canvas is {width}x{height}")
        return x, y, width, height

    def picture(self, name):
        shot = self.shot(f"map-{name}")
        box = self.canvas_box()
        result = subprocess.run(["convert", str(shot), "-crop", f"{box[2]}x{box[3]}+{box[0]}+{box[1]}", "+repage",
                                 "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"],
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise RunFailed(f"convert could not read {shot}: {result.stderr.strip()}")
        return shot, float(result.stdout)

    def canvas_crop(self, shot):
        box = self.canvas_box()
        return subprocess.run(["convert", str(shot), "-crop", f"{box[2]}x{box[3]}+{box[0]}+{box[1]}", "+repage",
                               "-depth", "8", "gray:-"], capture_output=True, timeout=30).stdout

    def changed(self, before, after, what):
        a, b = self.canvas_crop(before), self.canvas_crop(after)
        differing = sum(1 for p, q in zip(a, b) if abs(p - q) > 24)
        if differing < len(a) // 200:
            raise RunFailed(f"{what} left the map as it was ({differing} of {len(a)} points changed)")


def step_open_map(s):
    s.choose("View", "Map")
    s.reader.find("push button", "Filters", newcomer_run.WAIT_S)
    s.wait_named("Showing the 2,000 most connected pages.")
    # Arranged: the notice of the layout is gone and the picture settles.
    wait_for("the arranged map", lambda: s.named("Arranging the map") is None, timeout=newcomer_run.WAIT_S)
    time.sleep(1.5)
    shot, spread = s.picture("whole")
    if spread < 0.02:
        raise RunFailed(f"the map's canvas looks empty ({spread:.3f}) in {shot}")
    s.last = shot


def step_filter(s):
    s.workspace.press("push button", "Filters")
    time.sleep(0.6)
    toggle = s.reader.find("check box", "Show hierarchy", newcomer_run.WAIT_S)
    s.workspace.point(*s.reader.centre(toggle), 1)
    time.sleep(3)
    shot, _ = s.picture("hierarchy")
    s.changed(s.last, shot, "showing the hierarchy")
    s.workspace.point(*s.reader.centre(s.reader.find("check box", "Show hierarchy")), 1)
    time.sleep(3)
    s.program.keys("Escape")
    time.sleep(0.5)
    s.last, _ = s.picture("filters-off")


def step_zoom_and_pan(s):
    x, y, width, height = s.canvas_box()
    s.workspace.point(x + width // 2, y + height // 2)
    for _ in range(4):
        s.program.xdotool("click", "4")
        time.sleep(0.2)
    time.sleep(1)
    zoomed, _ = s.picture("zoomed")
    s.changed(s.last, zoomed, "zooming in")
    s.program.xdotool("mousedown", "1")
    for step in range(1, 11):
        s.program.xdotool("mousemove", "--sync", str(x + width // 2 - 12 * step), str(y + height // 2 - 6 * step))
        time.sleep(0.03)
    s.program.xdotool("mouseup", "1")
    time.sleep(1.5)
    panned, _ = s.picture("panned")
    s.changed(zoomed, panned, "dragging")
    s.last = panned


def node_points(s, shot):
    """Points of the canvas where the picture differs most from its
    background: the discs of nodes, largest first."""
    x, y, width, height = s.canvas_box()
    grey = s.canvas_crop(shot)
    background = max(set(grey[::97]), key=grey[::97].count)
    step = 6
    hits = []
    for row in range(step, height - step, step):
        for col in range(step, width - step, step):
            around = [grey[(row + dy) * width + col + dx] for dy in (-3, 0, 3) for dx in (-3, 0, 3)]
            if all(abs(v - background) > 40 for v in around):
                hits.append((x + col, y + row))
    centre = (x + width / 2, y + height / 2)
    hits.sort(key=lambda p: (p[0] - centre[0]) ** 2 + (p[1] - centre[1]) ** 2)
    return hits


def step_preview_and_open(s):
    points = node_points(s, s.last)
    if not points:
        raise RunFailed(f"no node disc found on {s.last}")
    before = s.workspace.window_title()
    for point in points[:40]:
        s.workspace.point(*point, 1)
        time.sleep(0.8)
        if s.reader.find_all("push button", "Open in New Tab"):
            break
    else:
        raise RunFailed("no click on a node showed its preview card")
    s.shot("map-preview")
    s.program.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    wait_for("the page opened from the map",
             lambda: s.workspace.window_title() not in (before, "") and "Note " in s.workspace.window_title(),
             timeout=newcomer_run.WAIT_S)
    time.sleep(1)
    s.shot("map-opened")


def step_local_map(s):
    # The page opened from the map shows its inspector; its fourth tab is
    # the local map.
    tab = s.reader.find("page tab", "Local Map", newcomer_run.WAIT_S, prefix=True)
    s.workspace.point(*s.reader.centre(tab), 1)
    time.sleep(3)
    s.reader.find("push button", "Open in Map", newcomer_run.WAIT_S)
    s.shot("map-local")


TOOLS = ["Xvfb", "xdotool", "sqlite3", "convert", "import", "dbus-run-session"]


def main():
    stop, program, theme = first_hour_run.themed_arguments(__doc__, TOOLS)
    if stop is not None:
        return stop
    display = newcomer_run.test_display()
    failed = []
    try:
        with tempfile.TemporaryDirectory(prefix=f"vellumo-map-{theme}-") as folder:
            home = Path(folder)
            shots = Path(os.environ.get("VELLUMO_SHOT_DIR") or home / "shots")
            shots.mkdir(parents=True, exist_ok=True)
            first_hour_run.preset_theme(home, theme)
            run = Run(program, display, home)
            newcomer_run.Workspace(run).close()
            write_workspace(run)
            steps = [("the whole map of 5,000 pages opens from the View menu", step_open_map),
                     ("a filter of the filter bar arranges the map anew", step_filter),
                     ("the wheel zooms and a drag pans", step_zoom_and_pan),
                     ("a click previews a node and a double click opens its page", step_preview_and_open),
                     ("the page's inspector shows its local map", step_local_map)]
            # Each step builds on the one before: the first failure ends the run.
            session = MapSession(run, theme, shots)
            for number, (name, step) in enumerate(steps, start=1):
                try:
                    step(session)
                    print(f"passed: {name}", flush=True)
                except Exception as failure:  # noqa: BLE001 - the run stops at any step that cannot go on
                    failed.append(name)
                    first_hour_run.report_failure(name, failure, session, f"map-failed-step-{number:02d}", home)
                    break
            if not failed:
                session.close()
            print(f"screenshots: {shots}")
    finally:
        newcomer_run.end_run(display)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
