#!/usr/bin/env python3
"""The real program started on a damaged configuration, on an X display of
its own.

A first start writes the preference file. Its open tabs are then replaced
by a list nested 1,000,000 levels deep, as damage or a file written to
crash the program would leave them. The next start must open its window
with one new tab and keep running, the diagnostic log (logs/app.log) must
hold one warning that the stored tabs nest too deeply, and the window must
close cleanly, storing its one tab.

Fails, and says why, when Xvfb, xdotool or sqlite3 is missing: this run
cannot do what it is for without them.

Usage: hostile_config_run.py <path to the vellumo program>
"""

import json
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from newcomer_run import Run, RunFailed, run_in_order, test_display, wait_for  # noqa: E402

LEVELS = 1_000_000
KEY = "desktop_open_tabs"


def preference_file(run):
    """The preference file that holds the stored open tabs."""
    for path in (run.home / "config").rglob("*"):
        if path.is_file() and KEY in path.read_text(errors="replace"):
            return path
    raise RunFailed(f"no preference file holds {KEY}")


def replace_open_tabs(path, text):
    """The INI line of the open tabs with `text` for its value."""
    lines = path.read_text(errors="replace").splitlines()
    replaced = []
    for line in lines:
        name = line.partition("=")[0].strip()
        replaced.append(f"{name}={text}" if name == KEY or name.endswith("." + KEY) else line)
    if replaced == lines:
        raise RunFailed(f"{path} has no line for {KEY}")
    path.write_text("\n".join(replaced) + "\n")


def log_entries(run):
    log = run.home / "data" / "Vellumo" / "logs" / "app.log"
    if not log.exists():
        return []
    return [json.loads(line) for line in log.read_text(errors="replace").splitlines() if line.strip()]


def too_deep_warnings(run):
    return [entry for entry in log_entries(run)
            if entry.get("area") == "tabs_prefs" and entry.get("code") == "json_too_deep"]


def step_first_start(run):
    program = run.start()
    wait_for("the database", run.database_ready)
    wait_for("the stored tabs", lambda: run.stored_preference(KEY))
    if program.close() != 0:
        raise RunFailed("the first start did not end cleanly")
    replace_open_tabs(preference_file(run), "[" * LEVELS + "]" * LEVELS)
    if len(run.stored_preference(KEY)) != 2 * LEVELS:
        raise RunFailed("the deep tabs were not written into the preference file")


def step_start_on_deep_tabs(run):
    program = run.start()  # fails when the program ends before its window shows

    def running():
        if program.process.poll() is not None:
            raise RunFailed(f"the program ended with {program.process.returncode} after its window showed")
        return True

    wait_for("the warning in the log", lambda: running() and too_deep_warnings(run))
    time.sleep(1.5)  # the workspace's first frames, in which a crash would show
    running()
    if program.close() != 0:
        raise RunFailed("closing the program started on the deep tabs did not end cleanly")
    if len(too_deep_warnings(run)) != 1:
        raise RunFailed(f"the log holds {len(too_deep_warnings(run))} warnings of deep tabs, not one")
    tabs = run.preference_json(KEY, None)
    if not isinstance(tabs, list) or len(tabs) != 1 or tabs[0].get("location", {}).get("type") != "new_tab":
        raise RunFailed(f"the program kept {str(tabs)[:200]} as its tabs, not one new tab")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [tool for tool in ("Xvfb", "xdotool", "sqlite3") if not shutil.which(tool)]
    if missing:
        print(f"FAILED: {', '.join(missing)} not installed; the program cannot be started and checked")
        return 1
    display = test_display()
    failed = False
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-hostile-") as folder:
            run = Run(sys.argv[1], display, Path(folder))
            failed = run_in_order(run, [("a first start writes the preferences", step_first_start),
                                        ("a start on tabs nested a million deep opens one new tab",
                                         step_start_on_deep_tabs)])
    finally:
        display.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
