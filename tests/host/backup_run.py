#!/usr/bin/env python3
"""The whole workspace out and back in the real program, on an X display of
its own, in the light or the dark theme.

The program starts on an empty data folder whose preferences name the
theme; its controls are found through AT-SPI and pressed with xdotool's
pointer and keys; the panels are answered by typing a path; what it kept is
read with the sqlite3 tool, the archives with unzip and the attachment files
with sha256sum:

  1. Pages with text and a "[[" link, a collection with an entry and two
     pictures are written.
  2. File ▸ Back Up… makes a plain backup (a zip whose database passes the
     integrity check) and a protected one (with a password).
  3. Settings ▸ Backup and data ▸ Erase Everything…: the button stays off
     until ERASE is typed; then the workspace is empty, the attachment
     folder too, and the kept preferences (the theme) are still there.
  4. Every data tool once more after the erase: the settings' data page,
     File ▸ Restore Backup… and File ▸ Back Up… open and are dismissed.
  5. File ▸ Restore Backup… of the protected backup: a wrong password is
     asked again ("Wrong password.", typing goes on in the field), the
     preview tells what the backup holds, and afterwards every page, block,
     link and attachment row is back and the attachment files hash as before.
  6. The data tools once more after the restore, then Undo last restore from
     the data page: the erased workspace is back exactly, with no undo copy
     left; the data tools once more after the undo.

Every step that cannot be performed fails the run and ends it (the later
steps build on its data). VELLUMO_SHOT_DIR, when set, gets the screenshots
("backup-<step>-<theme>.png"); VELLUMO_TEST_DISPLAY and VELLUMO_X_DISPLAY
pick the display as for newcomer_run.py.

Usage: backup_run.py <path to the vellumo program> light|dark
"""

import os
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import first_hour_run  # noqa: E402
import newcomer_run  # noqa: E402
import passing_sights  # noqa: E402
from newcomer_run import Run, RunFailed, test_display, wait_for  # noqa: E402

TOOLS = ("Xvfb", "xdotool", "sqlite3", "sha256sum", "unzip", "import", "convert")
PASSWORD = "harbour-lights-7"
CONTAINER_MAGIC_LENGTH = 12


class Session(first_hour_run.Session):
    """One run of the program, with the data page's rows and the panels."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.sights = passing_sights.Sights(self.reader)

    def point(self, node, button=None):
        self.workspace.point(*self.reader.centre(node), button)

    def press(self, role, name, timeout=newcomer_run.WAIT_S):
        self.point(self.reader.find(role, name, timeout), 1)

    def press_last(self, role, name):
        """The control of that name that came last: the one in the dialog
        over the others."""
        found = wait_for(f"the {role} {name!r}", lambda: self.reader.find_all(role, name))
        self.point(found[-1], 1)

    def labels(self):
        return {node.name for node in self.reader.find_all("label")}

    def wait_label(self, text, timeout=newcomer_run.WAIT_S):
        wait_for(f"the text {text!r}", lambda: text in self.labels(), timeout=timeout)

    def shot(self, name):
        if self.shots is None:
            return None
        return super().shot(f"backup-{name}")

    def data_page(self):
        """Settings ▸ Backup and data, from the menu bar."""
        self.choose("File", "Settings")
        self.reader.find("dialog", "Settings", newcomer_run.WAIT_S)
        self.press("push button", "Backup and data")
        self.wait_label("Storage used")

    def close_settings(self):
        first_hour_run.wait_dialog_gone(self, "Settings")

    def press_in_row(self, row_title, role, name):
        """The control in the data page's row titled `row_title`, scrolled
        into the dialog first."""
        deadline = time.monotonic() + newcomer_run.WAIT_S
        while True:
            dialog = self.reader.find("dialog", "Settings")
            _, top, _, height = self.reader.extents(dialog)
            _, row_y, _, row_height = self.reader.extents(self.reader.find("label", row_title))
            found = [node for node in self.reader.find_all(role, name)
                     if row_y - 8 <= self.reader.centre(node)[1] <= row_y + row_height + 8]
            if found and top < self.reader.centre(found[0])[1] < top + height - 8:
                self.point(found[0], 1)
                return
            # The wheel over the page scrolls it down.
            x, y = self.reader.centre(dialog)
            self.program.xdotool("mousemove", "--sync", str(x + 150), str(y))
            for _ in range(3):
                self.program.xdotool("click", "5")
            if time.monotonic() > deadline:
                raise RunFailed(f"no {role} {name!r} came into view in the row {row_title!r}")
            time.sleep(0.4)

    def answer_panel(self, before, path, shot=None):
        """The file panel (a window of its own) answered with `path`."""
        panel = self.wait("the file panel", lambda: (sorted(self.windows() - before) or [None])[0])
        if shot:
            time.sleep(0.5)
            self.shot(shot)
        self.program.xdotool("windowactivate", "--sync", panel, check=False)
        time.sleep(0.5)
        self.program.keys("ctrl+a")
        self.program.type(str(path))
        self.program.keys("Return")
        self.wait("the file panel to close", lambda: panel not in self.windows())

    def cancel_panel(self, before):
        panel = wait_for("the file panel", lambda: (sorted(self.windows() - before) or [None])[0])
        self.program.xdotool("windowactivate", "--sync", panel, check=False)
        time.sleep(0.3)
        self.program.keys("Escape")
        wait_for("the file panel to close", lambda: panel not in self.windows())

    def wait(self, what, check, timeout=newcomer_run.WAIT_S):
        """wait_for, letting the running watches look between tries."""
        return wait_for(what, lambda: self.sights.look() or check(), timeout=timeout)

    def watch_notice(self, prefix, timeout=120):
        """Starts watching for a notice beginning with `prefix` (it shows
        for a few seconds only); the function it gives answers its full
        text, waiting for it."""
        notice = passing_sights.Notice(prefix)
        self.sights.start(notice)

        def result():
            self.sights.wait(notice, timeout)
            if notice.text is None:
                raise RunFailed(f"no notice beginning {prefix!r} showed")
            return notice.text
        return result

    def shoot_while(self, name, what, timeout=newcomer_run.WAIT_S):
        """A screenshot taken while the dialog `what` shows (a progress
        dialog, there for a second or two); the function it gives waits
        for it (`timeout`, or as long as it is told: no longer once the
        work is over) and answers whether it was taken."""
        shot = passing_sights.DialogShot(what, lambda: self.shot(name))
        self.sights.start(shot)
        return lambda wait=timeout: (self.sights.wait(shot, wait), shot.taken)[1]

    def alive(self):
        if self.program.process.poll() is not None:
            raise RunFailed(f"the program ended with {self.program.process.returncode}")


# -- what the program kept -------------------------------------------------------


def workspace_state(run):
    """Every page, block, link and attachment row, and the attachment files'
    hashes: what a restore has to bring back exactly."""
    folder = run.database.parent / "attachments"
    files = {}
    if folder.exists():
        for path in sorted(folder.iterdir()):
            if path.is_file():
                done = subprocess.run(["sha256sum", str(path)], capture_output=True, text=True, check=True)
                files[path.name] = done.stdout.split()[0]
    return {
        "pages": run.sql("SELECT uid, kind, title, parent_uid, collection_uid, trashed_at FROM pages ORDER BY uid"),
        "blocks": run.sql("SELECT uid, page_uid, type, text FROM blocks ORDER BY uid"),
        "links": run.sql("SELECT source_block_uid, target_page_uid FROM links ORDER BY 1, 2"),
        "attachments": run.sql("SELECT uid, sha256, ext, original_name FROM attachments ORDER BY uid"),
        "files": files,
    }


def differences(before, after):
    return [key for key in before if before[key] != after[key]]


def make_pictures(folder):
    """Two pictures for the file panel; the second is large noise, so the
    archive takes long enough for its progress to show."""
    small = folder / "harbour.png"
    subprocess.run(["convert", "-size", "480x300", "gradient:#2a6f97-#f4d35e", str(small)], check=True, timeout=60)
    large = folder / "lighthouse.png"
    subprocess.run(["convert", "-size", "4400x4400", "xc:", "+noise", "Random", "-depth", "8", str(large)], check=True, timeout=120)
    return [small, large]


# -- the steps -------------------------------------------------------------------


def step_write(s, pictures):
    run = s.run
    s.new_page("Tide tables")
    s.program.type("High water at 06:40 and 19:05.")
    harbour = s.new_page("Harbour notes")
    s.program.type("Boats leave at dawn.")
    s.program.keys("Return")
    s.program.type("See [[Tide")
    time.sleep(1.2)
    s.program.keys("Return")
    wait_for("the link to Tide tables", lambda: run.sql(
        "SELECT count(*) AS n FROM links l JOIN blocks b ON b.uid = l.source_block_uid "
        f"WHERE b.page_uid = '{harbour['uid']}'")[0]["n"] == 1)
    s.program.keys("ctrl+End", "Return")
    for picture in pictures:
        before = s.windows()
        s.program.type("/image")
        time.sleep(1.2)
        s.program.keys("Return")
        s.answer_panel(before, picture)
        wait_for(f"the attachment {picture.name}", lambda p=picture: run.sql(
            f"SELECT count(*) AS n FROM attachments WHERE original_name = '{p.name}'")[0]["n"] == 1, timeout=60)
        s.program.keys("ctrl+End", "Return")
    s.choose("File", "New collection")
    s.press("push button", "Create collection")
    collection = wait_for("the collection", lambda: run.sql("SELECT uid FROM pages WHERE kind = 'collection'"))
    s.press("push button", "New entry")
    wait_for("the collection's entry", lambda: run.sql(
        f"SELECT uid FROM pages WHERE collection_uid = '{collection[0]['uid']}'"))
    time.sleep(1.0)
    s.shot("01-written")


def back_up(s, target, password=None):
    """File ▸ Back Up… to `target`, with or without a password."""
    s.choose("File", "Back Up…")
    s.reader.find("dialog", "Protect with a password?", newcomer_run.WAIT_S)
    if password:
        s.press("radio button", "With password")
        # The password field takes the keyboard when it shows.
        s.program.type(password)
        s.program.keys("Tab")
        s.program.type(password)
        s.shot("02-password")
    before = s.windows()
    s.press("push button", "OK")
    # The progress and the notice show for a second or two each: the run
    # watches for them from now on, while it answers the panel and waits.
    progress = s.shoot_while("03-progress", "Backing up…", timeout=120) if password else None
    notice = s.watch_notice("Backup ready", timeout=180)
    s.answer_panel(before, target, shot="02-save-panel" if password else None)
    s.wait(f"the backup at {target}", lambda: s.alive() or target.exists(), timeout=180)
    notice()
    if progress:
        progress(0)  # a quick backup may finish before its progress shows
    s.shot("04-backup-ready" if password else "04-plain-backup-ready")


def check_plain_backup(archive, folder, state):
    with zipfile.ZipFile(archive) as opened:
        names = set(opened.namelist())
    wanted = {"manifest.json", "vellumo.sqlite"} | {f"attachments/{name}" for name in state["files"]}
    if not wanted <= names:
        raise RunFailed(f"the archive holds {sorted(names)}, not {sorted(wanted)}")
    subprocess.run(["unzip", "-q", "-o", str(archive), "vellumo.sqlite", "-d", str(folder)], check=True, timeout=60)
    copy = folder / "vellumo.sqlite"
    checked = subprocess.run(["sqlite3", str(copy), "PRAGMA integrity_check; PRAGMA user_version;"],
                             capture_output=True, text=True, check=True).stdout.split()
    if checked != ["ok", "4"]:
        raise RunFailed(f"the backup's database answers {checked}")


def step_backups(s, folder, state):
    plain, sealed = folder / "plain.zip", folder / "sealed.vellumo"
    back_up(s, plain)
    check_plain_backup(plain, folder / "unzipped", state)
    back_up(s, sealed, PASSWORD)
    head = sealed.read_bytes()[:CONTAINER_MAGIC_LENGTH]
    if head.startswith(b"PK"):
        raise RunFailed("the protected backup is a plain zip")
    return sealed


def erase(s):
    s.data_page()
    s.press_in_row("Erase everything", "push button", "Erase Everything…")
    s.reader.find("dialog", "Erase everything?", newcomer_run.WAIT_S)
    button = s.reader.find("push button", "Erase everything")
    if s.enabled(button):
        raise RunFailed("the erase button is on before ERASE is typed")
    s.shot("05-erase-dialog")
    s.program.type("ERASE")
    wait_for("the erase button on", lambda: s.enabled(s.reader.find("push button", "Erase everything")))
    s.press("push button", "Erase everything")
    wait_for("the empty workspace", lambda: s.alive() or (
        s.run.sql("SELECT count(*) AS n FROM pages")[0]["n"] == 0 and s.reader.find_all("label", "No pages yet")),
        timeout=60)


def step_erase(s, theme):
    erase(s)
    attachments = s.run.database.parent / "attachments"
    left = list(attachments.iterdir()) if attachments.exists() else []
    if left:
        raise RunFailed(f"the attachments folder still holds {[p.name for p in left]}")
    if s.run.stored_preference("theme_mode") != theme:
        raise RunFailed(f"the kept theme is {s.run.stored_preference('theme_mode')!r}, not {theme!r}")
    s.shot("06-erased")


def step_tools_again(s, when):
    """Every data tool opened once more (the state must survive a swap)."""
    s.data_page()
    s.shot(f"07-data-page-{when}")
    s.close_settings()
    s.alive()
    before = s.windows()
    s.choose("File", "Restore Backup…")
    s.cancel_panel(before)
    s.alive()
    s.choose("File", "Back Up…")
    s.reader.find("dialog", "Protect with a password?", newcomer_run.WAIT_S)
    s.press("push button", "Cancel")
    s.reader.gone("dialog", "Protect with a password?")
    s.alive()


def step_restore(s, sealed, state):
    before = s.windows()
    s.choose("File", "Restore Backup…")
    s.answer_panel(before, sealed)
    s.reader.find("dialog", "Password-protected backup", newcomer_run.WAIT_S)
    s.program.type("not the password")
    s.program.keys("Return")
    s.wait_label("Wrong password.", timeout=60)
    s.shot("08-wrong-password")
    # The field keeps the keyboard with its text selected: typing replaces it.
    s.program.type(PASSWORD)
    s.program.keys("Return")
    s.reader.find("dialog", "Restore this backup?", timeout=120)
    pages = sum(1 for p in state["pages"] if p["kind"] == "page" and p["collection_uid"] is None)
    wanted = {f"{pages} pages", "1 collection", "1 entry", f"{len(state['files'])} attachments"}
    wait_for(f"the preview's counts {sorted(wanted)}", lambda: wanted <= s.labels())
    s.shot("09-preview")
    finished = s.shoot_while("10-restoring", "Preparing the restore…")
    notice = s.watch_notice("Restored")
    s.press("push button", "Restore")
    told = notice()
    s.shot("11-restored")
    finished(0)
    # Pages, collections and entries are all counted as restored pages.
    wanted = f"Restored: {len(state['pages'])} pages. If you need it, Undo last restore is in Backup and data."
    if told != wanted:
        raise RunFailed(f"the notice says {told!r}, not {wanted!r}")
    wait_for("the restored workspace", lambda: s.alive() or not differences(state, workspace_state(s.run)),
             timeout=120)


def step_undo(s, erased):
    s.data_page()
    s.press_in_row("Undo last restore", "push button", "Undo")
    s.reader.find("dialog", "Undo last restore?", newcomer_run.WAIT_S)
    s.shot("12-undo-confirm")
    notice = s.watch_notice("Restored")
    s.press_last("push button", "Undo")
    told = notice()
    s.shot("13-undone")
    # An undo keeps no undo copy: the notice does not point to one.
    if told != "Restored: no pages.":
        raise RunFailed(f"the notice after the undo says {told!r}")
    wait_for("the erased workspace back", lambda: s.alive() or not differences(erased, workspace_state(s.run)),
             timeout=120)
    safety = s.run.database.parent / "safety"
    left = [p.name for p in safety.iterdir() if p.name.startswith("restore-undo-")] if safety.exists() else []
    if left:
        raise RunFailed(f"undo copies are left after the undo: {left}")


def main():
    stop, program, theme = first_hour_run.themed_arguments(__doc__, TOOLS)
    if stop is not None:
        return stop
    display = test_display()
    failed = False
    session = None
    try:
        with tempfile.TemporaryDirectory(prefix=f"vellumo-backup-{theme}-") as folder:
            home = Path(folder)
            shots = Path(os.environ.get("VELLUMO_SHOT_DIR") or home / "shots")
            shots.mkdir(parents=True, exist_ok=True)
            files = home / "files"
            files.mkdir()
            pictures = make_pictures(files)
            first_hour_run.preset_theme(home, theme)
            run = Run(program, display, home)
            kept = {}
            steps = [("pages, a link, a collection entry and two pictures written",
                      lambda s: step_write(s, pictures)),
                     ("a plain and a protected backup through File ▸ Back Up…",
                      lambda s: kept.update(state=workspace_state(run), sealed=step_backups(s, files,
                                                                                             workspace_state(run)))),
                     ("everything erased from the data page, the kept preferences kept",
                      lambda s: (step_erase(s, theme), kept.update(erased=workspace_state(run)))),
                     ("every data tool again after the erase", lambda s: step_tools_again(s, "erased")),
                     ("the protected backup restored with its password",
                      lambda s: step_restore(s, kept["sealed"], kept["state"])),
                     ("every data tool again after the restore", lambda s: step_tools_again(s, "restored")),
                     ("Undo last restore brings the erased workspace back", lambda s: step_undo(s, kept["erased"])),
                     ("every data tool again after the undo", lambda s: step_tools_again(s, "undone"))]
            for number, (name, step) in enumerate(steps, start=1):
                try:
                    began = time.monotonic()
                    session = session or Session(run, theme, shots)
                    step(session)
                    session.alive()
                    print(f"passed: {name} ({time.monotonic() - began:.0f} s)", flush=True)
                except Exception as failure:  # noqa: BLE001 - a step that cannot go on ends the run
                    failed = True
                    first_hour_run.report_failure(name, failure, session, f"failed-step-{number:02d}", home, tail=4000)
                    break
            if not failed and session:
                session.close()
            print(f"screenshots: {shots}")
    finally:
        newcomer_run.end_run(display)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
