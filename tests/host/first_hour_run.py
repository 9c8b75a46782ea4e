#!/usr/bin/env python3
"""A newcomer's first hour with the real program, on an X display of its own,
in the light or the dark theme.

The program starts on an empty data folder whose preferences name the
theme. Its controls are found through AT-SPI, as a screen reader finds them,
and pressed with xdotool's real pointer and keys; the clipboard is filled
with xclip; what the program kept is read back with the sqlite3 tool. Each
step ends with a screenshot of the whole screen:

  1. Help ▸ About, Help ▸ Release notes and Help ▸ Keyboard Shortcuts each
     open their dialog (the shortcuts filtered by a typed word).
  2. In a page, Edit ▸ Undo takes back the last typing, Format ▸ Bold makes
     the selected word bold and Insert ▸ Divider adds a divider, all from the
     menu bar while the keyboard is in the text.
  3. "/image" and "/file" open the file panel, which the run answers by
     typing a file's path as a person would; the page then holds an image
     block and a file block with their attachments.
  4. A new page gets a cover from its actions menu (Add cover ▸ Choose
     color) and an icon (Add icon, the first icon of the grid).
  5. Ctrl+B, a word, Ctrl+B, more words: only the first word is stored bold.
  6. The trash opens from the palette's group of actions.
  7. A secondary click in the text opens the kit's own menu inside the
     window, drawn in the theme: light in the light run, dark in the dark.
  8. A long Markdown text pasted at the end of a long page: the caret stays
     in view.
  9. A long page scrolled half way, the program quit and started again: the
     line that was at the top is in view again, not the start of the page.

Every step that cannot be performed fails the run (the steps after it still
run, each from a fresh start of the program). VELLUMO_SHOT_DIR, when set,
gets the screenshots ("<step>-<theme>.png"); VELLUMO_TEST_DISPLAY and
VELLUMO_X_DISPLAY pick the display as for newcomer_run.py.

Usage: first_hour_run.py <path to the vellumo program> light|dark
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import newcomer_run  # noqa: E402
from newcomer_run import Run, RunFailed, page_row, test_display, wait_for  # noqa: E402

TOOLS = ("Xvfb", "xdotool", "xclip", "sqlite3", "import", "convert")
THEMES = ("light", "dark")
# A lighter mean than this (0 black, 1 white) is a light surface.
LIGHT_SURFACE = 0.6
DARK_SURFACE = 0.35


def atspi():
    """The AT-SPI bindings, which load only once the script runs where they are."""
    import pyatspi
    return pyatspi


def markdown_sections(prefix, count):
    """A Markdown text of `count` sections, each a heading, a line and a
    short list; every line names its section so that it can be found."""
    lines = [f"# {prefix} notes", ""]
    for n in range(1, count + 1):
        lines += [f"## {prefix} section {n}", "", f"{prefix} line {n} with **strong** words and a little more text.",
                  "", f"- {prefix} point {n}a", f"- {prefix} point {n}b", ""]
    return "\n".join(lines)


class Session:
    """One run of the program whose controls are found through AT-SPI."""

    def __init__(self, run, theme, shots):
        self.run = run
        self.theme = theme
        self.shots = shots
        self.workspace = newcomer_run.Workspace(run)
        self.program = self.workspace.program
        self.reader = self.workspace.reader

    # -- pressing ---------------------------------------------------------------

    def enabled(self, node):
        return node.getState().contains(atspi().STATE_ENABLED)

    def choose(self, *path):
        """Opens the menu bar's menu and chooses the entry (through its
        submenus); an entry that is greyed out fails the step."""
        self.program.focus()
        self.workspace.press("push button", path[0])
        for depth, entry in enumerate(path[1:], start=1):
            self.choose_item(entry, " ▸ ".join(path[:depth + 1]))

    def choose_item(self, entry, where=None):
        node = self.reader.find("menu item", entry, newcomer_run.WAIT_S)
        if not self.enabled(node):
            self.program.keys("Escape", "Escape", "Escape")
            raise RunFailed(f"{where or entry} is greyed out")
        self.workspace.point(*self.reader.centre(node), 1)

    def new_page(self, title):
        """A page made with Ctrl+N and titled; the keyboard is then in its
        first line."""
        before = newcomer_run.live_count(self.run)
        self.program.focus()
        self.program.keys("ctrl+n")
        wait_for("the new page", lambda: newcomer_run.live_count(self.run) == before + 1)
        self.workspace.wait_title("Untitled")
        self.program.type(title)
        page = newcomer_run.wait_titled(self.run, self.program, title)
        self.workspace.wait_title(title)
        self.program.keys("Return")
        return page

    def set_clipboard(self, text):
        """Puts `text` on the system clipboard, as another program would."""
        holder = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.program.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        holder.communicate(text.encode(), timeout=10)  # xclip goes on serving it in the background
        read = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.program.env,
                              capture_output=True, timeout=10)
        if read.stdout.decode() != text:
            raise RunFailed("the clipboard does not hold the text put on it")

    # -- what the window shows -----------------------------------------------

    def editor(self):
        """The page's text: the largest editable text area showing."""
        pyatspi = atspi()

        def areas():
            found = []
            for node in self.reader.find_all("text"):
                try:
                    states = node.getState()
                    if states.contains(pyatspi.STATE_EDITABLE) and states.contains(pyatspi.STATE_MULTI_LINE):
                        _, _, width, height = self.reader.extents(node)
                        found.append((width * height, node))
                except Exception:
                    continue
            return max(found, key=lambda pair: pair[0])[1] if found else None
        return wait_for("the page's text", areas)

    def line_top(self, words):
        """Where the line holding `words` is drawn, on the screen (it may be
        outside the editor's visible area)."""
        text = self.editor().queryText()
        offset = text.getText(0, -1).find(words)
        if offset < 0:
            raise RunFailed(f"the editor holds no {words!r}")
        return text.getCharacterExtents(offset, atspi().DESKTOP_COORDS)[1]

    def view(self):
        """The editor's visible area on the screen: (top, bottom)."""
        _, y, _, height = self.reader.extents(self.editor())
        return y, y + height

    def windows(self):
        found = self.program.xdotool("search", "--onlyvisible", "--pid", str(self.program.process.pid), check=False)
        return set(found.split())

    def shot(self, name):
        path = self.shots / f"{name}-{self.theme}.png"
        path.unlink(missing_ok=True)  # one of an earlier run
        subprocess.run(["import", "-display", self.program.display.name, "-window", "root", str(path)],
                       check=False, timeout=30)
        if not path.exists():
            raise RunFailed(f"no screenshot was written to {path}")
        return path

    def close(self):
        self.workspace.close()


def brightness(picture, box):
    """The mean grey of the part `box` (x, y, width, height) of a screenshot,
    from 0 (black) to 1 (white)."""
    x, y, width, height = box
    result = subprocess.run(["convert", str(picture), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                             "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise RunFailed(f"convert could not read the screenshot: {result.stderr.strip()}")
    return float(result.stdout)


def blocks(run, page):
    return run.sql(f"SELECT uid, type, text, plain FROM blocks WHERE page_uid = '{page['uid']}' ORDER BY sort_key")


def runs_of(block):
    """The stored runs of a block: [(text, marks)]."""
    return [(run.get("t", ""), run.get("m", [])) for run in json.loads(block["text"] or "[]")]


def wait_stored(run, page, what, check, timeout=10):
    try:
        return wait_for(what, lambda: check(blocks(run, page)), timeout=timeout)
    except RunFailed:
        stored = [(b["type"], b["text"]) for b in blocks(run, page)]
        raise RunFailed(f"{what}: the page holds {stored}")


def wait_dialog_gone(session, name):
    """Escape closes the dialog; where its field holds text, the first one
    only clears the field."""
    for _ in range(2):
        session.program.keys("Escape")
        try:
            session.reader.gone("dialog", name, timeout=3)
            return
        except LookupError:
            continue
    raise RunFailed(f"Escape does not close the dialog {name!r}")


# -- the steps -----------------------------------------------------------------


def step_about(s):
    s.choose("Help", "About Vellumo")
    s.reader.find("dialog", "Vellumo", newcomer_run.WAIT_S)
    s.reader.find("label", "Version ", prefix=True)
    s.reader.find("push button", "Close")
    s.shot("01-help-about")
    wait_dialog_gone(s, "Vellumo")


def step_release_notes(s):
    s.choose("Help", "Release notes")
    s.reader.find("dialog", "Release notes", newcomer_run.WAIT_S)
    s.shot("02-help-release-notes")
    wait_dialog_gone(s, "Release notes")


def step_shortcuts(s):
    s.choose("Help", "Keyboard Shortcuts")
    s.reader.find("dialog", "Keyboard Shortcuts", newcomer_run.WAIT_S)
    s.reader.find("label", "Bold, Ctrl+B")
    s.reader.find("label", "Italic, Ctrl+I")
    s.workspace.press("text", "Filter shortcuts")
    s.program.type("bold")
    # The filter keeps what names the word and drops the rest.
    s.reader.gone("label", "Italic, Ctrl+I")
    s.reader.find("label", "Bold, Ctrl+B")
    s.shot("03-help-shortcuts")
    wait_dialog_gone(s, "Keyboard Shortcuts")


def step_edit_format_insert(s):
    run = s.run
    page = s.new_page("From the menus")
    line = "Plans for the week"
    s.program.type(line)
    wait_stored(run, page, "the typed line", lambda b: any(x["plain"] == line for x in b))
    s.program.type(" extra")
    wait_stored(run, page, "the extra word", lambda b: any(x["plain"] == line + " extra" for x in b))
    s.choose("Edit", "Undo")

    def taken_back(stored):
        # How much one undo takes back is the editor's own grouping of typing.
        texts = [x["plain"] for x in stored]
        if line + " extra" in texts:
            return None
        return next(([t] for t in texts if (line + " extra").startswith(t)), None)
    kept = wait_stored(run, page, "typing taken back by Edit ▸ Undo", taken_back)[0]
    s.program.keys("End")
    if kept != line:
        s.program.type(line[len(kept):])
        wait_stored(run, page, "the line typed again", lambda b: any(x["plain"] == line for x in b))
    # The last word selected with the keyboard, then made bold from the menu.
    s.program.keys("ctrl+shift+Left")
    s.choose("Format", "Bold")
    wait_stored(run, page, "'week' made bold by Format ▸ Bold",
                lambda b: any(("week", ["bold"]) in runs_of(x) for x in b))
    s.program.keys("End")
    s.choose("Insert", "Divider")
    wait_stored(run, page, "a divider added by Insert ▸ Divider", lambda b: any(x["type"] == "divider" for x in b))
    s.shot("04-edit-format-insert")


def answer_file_panel(s, before, path):
    """Waits for the file panel (a window of the program's own beside the
    main window) and answers it with `path`, typed as a person would."""
    panel = wait_for("the file panel", lambda: (sorted(s.windows() - before) or [None])[0])
    s.shot(f"05-file-panel-{Path(path).suffix[1:]}")
    s.program.xdotool("windowactivate", "--sync", panel, check=False)
    time.sleep(0.5)
    s.program.type(str(path))
    s.program.keys("Return")
    wait_for("the file panel to close", lambda: panel not in s.windows())


def step_image_and_file(s, samples):
    run = s.run
    page = s.new_page("Holiday pictures")
    for command, sample, kind in (("/image", samples["image"], "image"), ("/file", samples["file"], "file")):
        before = s.windows()
        s.program.type(command)
        time.sleep(1.2)  # the menu follows the typing
        s.program.keys("Return")
        answer_file_panel(s, before, sample)
        wait_stored(run, page, f"an {kind} block from {command!r}", lambda b, k=kind: any(x["type"] == k for x in b),
                    timeout=20)
        names = [row["original_name"] for row in run.sql(
            f"SELECT original_name FROM attachments WHERE page_uid = '{page['uid']}'")]
        if sample.name not in names:
            raise RunFailed(f"the page's attachments are {names}, not {sample.name!r}")
        s.program.keys("ctrl+End", "Return")
    s.shot("05-image-and-file")


def step_cover_and_icon(s):
    run = s.run
    page = s.new_page("Garden plans")
    s.program.type("Tomatoes by the fence")
    s.workspace.press("push button", "Page actions")
    s.choose_item("Add cover", "Page actions ▸ Add cover")
    s.choose_item("Choose color", "Page actions ▸ Add cover ▸ Choose color")
    s.reader.find("dialog", "Cover color", newcomer_run.WAIT_S)
    s.workspace.press("push button", "Use this color")
    wait_for("the colour cover", lambda: (page_row(run, page["title"])["cover"] or "").startswith("color:"))
    s.workspace.press("push button", "Page actions")
    s.choose_item("Add icon", "Page actions ▸ Add icon")
    first = wait_for("the icon grid", lambda: [n for n in s.reader.find_all("push button", "Icon 1")] +
                     [n for n in s.reader.find_all("list item", "Icon 1")] +
                     [n for n in s.reader.find_all("table cell", "Icon 1")])
    s.workspace.point(*s.reader.centre(first[0]), 1)
    wait_for("the icon", lambda: page_row(run, page["title"])["icon"] == "fw:fileText")
    s.shot("06-cover-and-icon")


def step_bold_at_caret(s):
    run = s.run
    page = s.new_page("Marks as typed")
    s.program.keys("ctrl+b")
    s.program.type("Loud")
    s.program.keys("ctrl+b")
    s.program.type(" quiet words")

    def first_word_bold(stored):
        return any(runs_of(b) == [("Loud", ["bold"]), (" quiet words", [])] for b in stored)
    wait_stored(run, page, "'Loud' bold and ' quiet words' plain", first_word_bold)
    s.shot("07-bold-at-caret")


def step_trash_from_palette(s):
    s.program.focus()
    s.program.keys("ctrl+k")
    actions = wait_for("the palette's Trash action", lambda: s.reader.find_all("list item", "Trash"))
    s.workspace.point(*s.reader.centre(actions[-1]), 1)
    s.workspace.wait_title("Trash")
    s.shot("08-trash-from-palette")


def step_context_menu(s):
    s.new_page("Right click")
    s.program.type("A line to click on")
    time.sleep(0.6)
    before = s.windows()
    x, y, _, height = s.editor().queryText().getCharacterExtents(3, atspi().DESKTOP_COORDS)
    s.workspace.point(x, y + height // 2, 3)
    try:
        menu = s.reader.find("popup menu", None, 10)
    except LookupError:
        raise RunFailed("no menu of the kit opened on the secondary click")
    items = [n.name for n in s.reader.find_all("menu item")]
    if not items:
        raise RunFailed("the kit's menu shows no entries")
    if s.windows() - before:
        raise RunFailed("a window of its own opened beside the kit's menu: the stock menu of the text")
    picture = s.shot("09-context-menu")
    box = s.reader.extents(menu)
    shade = brightness(picture, box)
    s.program.keys("Escape")
    if s.theme == "dark" and shade > DARK_SURFACE:
        raise RunFailed(f"the menu is light ({shade:.2f}) in the dark theme")
    if s.theme == "light" and shade < LIGHT_SURFACE:
        raise RunFailed(f"the menu is dark ({shade:.2f}) in the light theme")


def caret_box(s):
    text = s.editor().queryText()
    caret = text.caretOffset
    at = caret - 1 if caret > 0 and caret >= text.characterCount else caret
    return text.getCharacterExtents(at, atspi().DESKTOP_COORDS)


def step_paste_long(s):
    run = s.run
    page = s.new_page("Long notes")
    s.set_clipboard(markdown_sections("First", 25))
    s.program.keys("ctrl+v")
    wait_stored(run, page, "the first paste", lambda b: any(x["plain"] == "First point 25b" for x in b))
    s.program.keys("ctrl+End", "Return")
    # Some 500 blocks: more than the editor lands in one turn of its loop.
    s.set_clipboard(markdown_sections("Second", 100))
    s.program.keys("ctrl+v")
    wait_stored(run, page, "the second paste", lambda b: any(x["plain"] == "Second point 100b" for x in b), timeout=30)
    time.sleep(0.8)  # the view settles
    s.shot("10-paste-long")
    top, bottom = s.view()
    _, y, _, height = caret_box(s)
    if not (top <= y and y + height <= bottom):
        raise RunFailed(f"the caret is at {y}..{y + height}, outside the visible text {top}..{bottom}")


def top_section(s, prefix, count):
    """The number of the first section whose heading is in view."""
    top, bottom = s.view()
    for n in range(1, count + 1):
        y = s.line_top(f"{prefix} section {n}\n")
        if top <= y < bottom:
            return n
    raise RunFailed("no section heading is in view")


def step_reading_position(s, run, theme, shots):
    page = s.new_page("Reading place")
    sections = 30
    s.set_clipboard(markdown_sections("Read", sections))
    s.program.keys("ctrl+v")
    wait_stored(run, page, "the pasted text", lambda b: any(x["plain"] == f"Read point {sections}b" for x in b))
    s.program.keys("ctrl+Home")
    time.sleep(0.5)
    x, y = s.reader.centre(s.editor())
    s.program.xdotool("mousemove", "--sync", str(x), str(y))
    for _ in range(16):
        s.program.xdotool("click", "5")
        time.sleep(0.05)
    time.sleep(1.0)
    left_at = top_section(s, "Read", sections)
    if left_at < 6:
        raise RunFailed(f"the page did not scroll: section {left_at} is at the top")
    s.shot("11-scrolled")
    s.program.keys("ctrl+q")
    if s.program.process.wait(newcomer_run.WAIT_S) != 0:
        raise RunFailed("quitting did not end the program cleanly")
    again = Session(run, theme, shots)
    again.workspace.wait_title("Reading place")
    time.sleep(1.5)  # the page and its reveal
    again.shot("11-started-again")
    top, _ = again.view()
    if again.line_top("Read notes\n") >= top:
        raise RunFailed("the page opened at its start, not where it was left")
    now = top_section(again, "Read", sections)
    if abs(now - left_at) > 1:
        raise RunFailed(f"the page was left at section {left_at} and opened at section {now}")
    return again


def make_samples(folder):
    """A picture and a document to give the file panel."""
    picture = folder / "harbour.png"
    subprocess.run(["convert", "-size", "480x300", "gradient:#2a6f97-#f4d35e", str(picture)], check=True, timeout=30)
    document = folder / "packing-list.txt"
    document.write_text("Passport\nTickets\nSun hat\n")
    return {"image": picture, "file": document}


def preset_theme(home, theme):
    """The preference file of a first start that chose `theme`."""
    folder = home / "config" / "Vellumo"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Vellumo.conf").write_text(f"[General]\nvellumo.theme_mode={theme}\n")


def showing_named(program, most=30):
    """What a screen reader finds showing of the program: the role and name
    of its first `most` named nodes, in the tree's order."""
    reader = newcomer_run.ScreenReader(program.process.pid)
    found = []
    for node in reader.nodes():
        try:
            if node.name and reader.showing(node):
                found.append(f"  {node.getRoleName()} {node.name!r}")
        except Exception:  # noqa: BLE001 - a node that went away while it was read
            continue
        if len(found) >= most:
            break
    return found or ["  (the screen reader finds nothing of the program)"]


def report_failure(name, failure, session, shot_name, home, tail=2000):
    """Prints a step that failed with what shows why: the error (with its
    trace when it is not one a step raises), a screenshot and what a screen
    reader finds of the program while one of the run still runs (a step
    may have started it again), and the end of the program's output."""
    print(f"FAILED: {name}: {failure}", flush=True)
    if not isinstance(failure, (RunFailed, LookupError)):
        traceback.print_exc()
    running = [program for program in newcomer_run.STARTED if program.process.poll() is None]
    if running:
        if session:
            try:
                session.shot(shot_name)  # the whole display, whichever program shows on it
            except RunFailed:
                pass
        print("the program shows:", *showing_named(running[-1]), sep="\n")
    log = home / "program.log"
    if log.exists():
        print(log.read_text(errors="replace")[-tail:])


def themed_arguments(usage, tools):
    """(exit code, program, theme) of a run given a program and a theme: an
    exit code and nothing else when the run cannot start (see preflight)."""
    if len(sys.argv) != 3 or sys.argv[2] not in THEMES:
        print(usage)
        return 2, None, None
    stop = newcomer_run.preflight(usage, tools, arguments=3, screen_reader=True)
    if stop is not None:
        return stop, None, None
    return None, sys.argv[1], sys.argv[2]


def main():
    stop, program, theme = themed_arguments(__doc__, TOOLS)
    if stop is not None:
        return stop
    display = test_display()
    failed = []
    try:
        with tempfile.TemporaryDirectory(prefix=f"vellumo-first-hour-{theme}-") as folder:
            home = Path(folder)
            shots = Path(os.environ.get("VELLUMO_SHOT_DIR") or home / "shots")
            shots.mkdir(parents=True, exist_ok=True)
            samples_folder = home / "samples"
            samples_folder.mkdir()
            samples = make_samples(samples_folder)
            preset_theme(home, theme)
            run = Run(program, display, home)
            steps = [("Help ▸ About", step_about),
                     ("Help ▸ Release notes", step_release_notes),
                     ("Help ▸ Keyboard Shortcuts", step_shortcuts),
                     ("Edit ▸ Undo, Format ▸ Bold and Insert ▸ Divider from the menu bar", step_edit_format_insert),
                     ("an image and a file through /image and /file", lambda s: step_image_and_file(s, samples)),
                     ("a cover and an icon on a new page", step_cover_and_icon),
                     ("Ctrl+B at the caret marks only what is typed before the next Ctrl+B", step_bold_at_caret),
                     ("the trash from the palette's actions", step_trash_from_palette),
                     ("the kit's menu on a secondary click, in the theme", step_context_menu),
                     ("the caret in view after a long paste at the end of a long page", step_paste_long),
                     ("a long page opens where it was left after quitting",
                      lambda s: step_reading_position(s, run, theme, shots))]
            session = None
            for number, (name, step) in enumerate(steps, start=1):
                try:
                    session = session or Session(run, theme, shots)
                    session = step(session) or session
                    print(f"passed: {name}", flush=True)
                except Exception as failure:  # noqa: BLE001 - any step that cannot go on fails, the run goes on
                    failed.append(name)
                    report_failure(name, failure, session, f"failed-step-{number:02d}", home)
                    # The next step starts afresh: whatever this one left open is gone.
                    newcomer_run.kill_started()
                    session = None
            if session:
                session.close()
            print(f"screenshots: {shots}")
    finally:
        newcomer_run.end_run(display)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
