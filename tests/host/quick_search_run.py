#!/usr/bin/env python3
"""The quick search in the real program, on an X display of its own.

Pages are written through the program as a person would (Ctrl+N, a title,
a few lines of text), and the program is closed. On the next start:

  1. Ctrl+K opens the palette; a word that only the body of one page holds
     is typed; Enter opens that page (the window title names it) with the
     matched word selected and the keyboard in the text: what is typed next
     replaces exactly that word, as the sqlite3 tool shows once it is saved.
  2. The query is kept as a recent search: after the program is closed, the
     preference file holds it under "recent_searches".
  3. After a restart, Ctrl+K offers it first: Enter on the highlighted recent
     search runs it again, and Enter opens the page with the word selected
     once more (typing over it is saved again). Had the recent search been
     lost, the first row would be the recently visited page, which opens
     with nothing selected.
  4. A query nothing matches offers to create a page named after it: Enter
     creates and opens it, the sqlite3 tool shows the page, and the query
     leads the recent searches.
  5. Copy and paste in the editor go through the system clipboard: the
     selected hit of steps 1 and 3, copied with Ctrl+C, is what xclip reads
     back; a line with a "[[" mention of another page, selected and copied,
     reads back with that page's title where the mention stands, and Ctrl+V
     puts the same block, mention and all, on the next line.

It fails, saying what is missing, when Xvfb, xdotool, xclip or sqlite3 is
not installed (tools/setup installs them), as on any step it cannot perform.
VELLUMO_TEST_DISPLAY names a running X display (with a window manager) to
use instead of a fresh Xvfb.

Usage: quick_search_run.py <path to the vellumo program>
"""

import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from newcomer_run import (Run, RunFailed, preflight, run_in_order, test_display, type_lines,  # noqa: E402
                          wait_for, wait_titled)

# The word sits in the middle of the third line of one page only; the other
# pages share the rest of its words, so only the word itself finds it.
WORD = "marigolds"
PAGES = [
    ("Allotment", ["Water the beans\n", "Turn the compost heap\n", f"Plant the {WORD} by the gate"]),
    ("Balcony", ["Water the beans by the gate"]),
    ("Shed", ["Turn the heap, plant the bulbs"]),
]
TARGET = "Allotment"
NEW_TITLE = "Pumpkins"


def clipboard_text(program):
    """The system clipboard's text, as another program reads it."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=program.env,
                            capture_output=True, text=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def copied(program, wanted):
    """Ctrl+C in the editor puts `wanted` on the system clipboard."""
    program.keys("ctrl+c")
    try:
        wait_for(f"{wanted!r} on the clipboard", lambda: clipboard_text(program) == wanted, timeout=5)
    except RunFailed:
        raise RunFailed(f"Ctrl+C left {clipboard_text(program)!r} on the clipboard, not {wanted!r}")


def window_title(program):
    return program.xdotool("getwindowname", program.window, check=False)


def started(run):
    program = run.start()
    wait_for("the database", run.database_ready)
    time.sleep(1.0)  # the workspace's first frame
    program.focus()
    return program


def new_page(run, program, title, lines):
    """A page made with Ctrl+N, titled, with lines typed into its body (a
    trailing newline presses Return)."""
    program.keys("ctrl+n")
    # Typed only once the new page is open and its title shown: a slow build
    # (a sanitizer's) opens it later than any fixed pause allows for.
    wait_for("the new page", lambda: window_title(program) == "Untitled — Vellumo", timeout=10)
    program.type(title)
    wait_titled(run, program, title, lambda: window_title(program) == f"{title} — Vellumo")
    program.keys("Return")
    type_lines(program, lines)


def search_for(program, text):
    program.keys("ctrl+k")
    time.sleep(0.6)
    program.type(text)
    time.sleep(1.5)  # the pause after typing, the query and the rows


def step_write_pages(run):
    program = started(run)
    for title, lines in PAGES:
        new_page(run, program, title, lines)
    time.sleep(0.8)
    if program.close() != 0:
        raise RunFailed("closing after writing the pages did not end cleanly")
    found = run.sql("SELECT p.title FROM blocks b JOIN pages p ON p.uid = b.page_uid "
                    f"WHERE b.plain LIKE '%{WORD}%' AND p.trashed_at IS NULL")
    if [row["title"] for row in found] != [TARGET]:
        raise RunFailed(f"the word is stored on {found}, not on one page {TARGET!r}")


def line_with_word(run):
    rows = run.sql("SELECT b.plain FROM blocks b JOIN pages p ON p.uid = b.page_uid "
                   f"WHERE p.title = '{TARGET}' AND lower(b.plain) LIKE '%{WORD}%'")
    return [row["plain"] for row in rows]


def open_and_type_over(program, run, selected, replacement):
    """Enter on the highlighted row; the page must open with the word
    `selected` selected, which Ctrl+C copies."""
    program.keys("Return")
    wait_for(f"the window to show {TARGET!r}", lambda: TARGET in window_title(program), timeout=10)
    time.sleep(0.8)  # the reveal runs two frames after the page is shown
    copied(program, selected)
    program.type(replacement)
    time.sleep(1.0)  # the block save's pause
    if program.close() != 0:
        raise RunFailed("closing after typing over the hit did not end cleanly")
    wanted = f"Plant the {replacement} by the gate"
    if line_with_word(run) != [wanted]:
        raise RunFailed(f"typing over the opened hit gave {line_with_word(run)}, not [{wanted!r}]: "
                        "the word was not selected with the keyboard in the text")


def step_open_hit(run):
    program = started(run)
    search_for(program, WORD)
    open_and_type_over(program, run, WORD, WORD.capitalize())
    stored = run.stored_preference("recent_searches")
    if not stored:
        raise RunFailed("no recent searches were stored")
    recent = json.loads(stored.strip('"').replace('\\"', '"'))
    if recent != [WORD]:
        raise RunFailed(f"the stored recent searches are {recent}, not [{WORD!r}]")


def step_recent_after_restart(run):
    program = started(run)
    program.keys("ctrl+k")
    time.sleep(1.0)  # the recents load when the palette opens
    program.keys("Return")  # the first row: the newest recent search, run again
    time.sleep(1.5)
    open_and_type_over(program, run, WORD.capitalize(), WORD.upper())


def step_create_from_query(run):
    program = started(run)
    search_for(program, f"  {NEW_TITLE} ")
    program.keys("Return")  # the only row: create the page
    wait_for(f"the window to show {NEW_TITLE!r}", lambda: NEW_TITLE in window_title(program), timeout=10)
    time.sleep(0.5)
    if program.close() != 0:
        raise RunFailed("closing after creating the page did not end cleanly")
    titles = [row["title"] for row in run.sql("SELECT title FROM pages WHERE trashed_at IS NULL")]
    if titles.count(NEW_TITLE) != 1:
        raise RunFailed(f"no one page {NEW_TITLE!r} was created: {titles}")
    recent = json.loads(run.stored_preference("recent_searches").strip('"').replace('\\"', '"'))
    if recent[:2] != [NEW_TITLE, WORD]:
        raise RunFailed(f"the recent searches are {recent}, not led by {NEW_TITLE!r}")


def step_copy_and_paste_a_mention(run):
    program = started(run)
    program.keys("ctrl+n")
    time.sleep(0.6)
    program.type("Errands")
    program.keys("Return")
    program.type("See [[Balc")
    time.sleep(1.5)  # the menu's pause and the title search
    program.keys("Return")  # the highlighted suggestion: the page itself
    time.sleep(0.5)
    program.type(" today")
    program.keys("shift+Home")
    copied(program, "See Balcony today")
    program.keys("End", "Return", "ctrl+v")
    time.sleep(1.5)  # the block save's pause
    if program.close() != 0:
        raise RunFailed("closing after the paste did not end cleanly")
    balcony = run.sql("SELECT uid FROM pages WHERE title = 'Balcony'")[0]["uid"]
    rows = run.sql("SELECT b.text FROM blocks b JOIN pages p ON p.uid = b.page_uid "
                   "WHERE p.title = 'Errands' AND b.plain != '' ORDER BY b.sort_key")
    texts = [row["text"] for row in rows]
    if len(texts) != 2 or texts[0] != texts[1] or balcony not in texts[0]:
        raise RunFailed(f"the copied and the pasted line are stored as {texts}, not twice with the mention "
                        f"of {balcony}")


def main():
    stop = preflight(__doc__, ("Xvfb", "xdotool", "xclip", "sqlite3"))
    if stop is not None:
        return stop
    program = sys.argv[1]
    display = test_display()
    failed = False
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-search-") as folder:
            run = Run(program, display, Path(folder))
            steps = [("pages written", step_write_pages),
                     ("a body word found and opened with the word selected", step_open_hit),
                     ("the query offered as a recent search after a restart", step_recent_after_restart),
                     ("a page created from a query nothing matches", step_create_from_query),
                     ("a line with a mention copied and pasted", step_copy_and_paste_a_mention)]
            failed = run_in_order(run, steps)
    finally:
        display.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
