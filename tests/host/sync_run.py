#!/usr/bin/env python3
"""Two computers signed in to one account, as two runs of the real program.

Each program has its own data folder, its own X display, and its own Secret
Service on a session bus of its own (the device id and the session live
there: two programs sharing one would be one device). The fake account
service serves the sync routes too, on loopback; both programs sign in to
it through the fake Google page, as account_run.py does. The second
computer is driven by this script run again inside its own session bus
(--peer), which answers the commands of the first over a pipe.

  1. Both signed out: the sidebar's account button says "Sign in".
  2. Both signed in through the browser: the button shows the user.
  3. A page written on the first computer reaches the second's database,
     and the second opens it with Ctrl+K.
  4. A sentence typed on the first computer is in the second's database
     (read with sqlite3) within 5 s of the last keystroke, and the second
     shows it in the open page.
  5. With the service answering slowly, the button shows "Syncing…" during
     a cycle; with the service gone, "No connection. We will sync when it is
     back."

The run fails, saying what is missing, when Xvfb, xdotool, sqlite3,
dbus-run-session, gnome-keyring-daemon, secret-tool, dbus-send or the AT-SPI
bindings are not installed (tools/setup installs them). VELLUMO_SHOT_DIR,
when set, gets the screenshots of both computers at each step
("sync-<step>-<computer>-<theme>.png").

Usage: sync_run.py <path to the vellumo program> <path to fake_account_server> [light|dark]
"""

import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import account_run  # noqa: E402
import newcomer_run  # noqa: E402
import pages_run  # noqa: E402
from newcomer_run import WAIT_S, Run, RunFailed, test_display, wait_for  # noqa: E402

TITLE = "Shared harbour notes"
FIRST_LINE = "Written on the first computer"
SENTENCE = "The spring tide table arrives on the other computer"
ARRIVAL_S = 5.0
SIGNED_IN = "Ada Lovelace"
SYNCING = "Syncing…"
# Marks the second computer's answers among what its helpers print.
ANSWER = "@answer "
OFFLINE = "No connection. We will sync when it is back."


class Service(account_run.FakeService):
    """The fake account service with the sync routes on its address."""

    def __init__(self, path):  # noqa: super's start is replaced
        self.process = subprocess.Popen([path, "--with-sync"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        if not line:
            raise RunFailed("the fake account service did not start")
        self.addresses = json.loads(line)

    def slow(self, milliseconds):
        self.process.stdin.write(f"slow {milliseconds}\n")
        self.process.stdin.flush()
        json.loads(self.process.stdout.readline())


class Addresses:
    """The service as the second computer knows it: its addresses only."""

    def __init__(self, addresses):
        self.addresses = addresses


def themed(folder, theme):
    if theme == "dark":
        config = Path(folder) / "config" / "Vellumo"
        config.mkdir(parents=True, exist_ok=True)
        (config / "Vellumo.conf").write_text("[General]\nvellumo.theme_mode=dark\n")


class Computer(account_run.Session):
    """One program, driven through its controls."""

    def __init__(self, run, service, theme, shots, name):
        self.name = name
        super().__init__(run, service, theme, shots)

    def shot(self, step):
        if not self.shots:
            return
        self.program.xdotool("mousemove", "0", "0", check=False)
        time.sleep(0.5)
        path = Path(self.shots) / f"sync-{step}-{self.name}-{self.theme}.png"
        subprocess.run(["import", "-display", self.program.display.name, "-window", "root", str(path)],
                       check=False, timeout=30)

    def names(self):
        """Every name and text the window shows."""
        found = set()
        for node in self.reader.nodes():
            try:
                if not self.reader.showing(node):
                    continue
                if node.name:
                    found.add(node.name)
                if node.description:
                    found.add(node.description)
                text = node.queryText()
                found.add(text.getText(0, text.characterCount))
            except Exception:
                continue
        return found

    def shows(self, text):
        return any(text in name for name in self.names())

    def sign_in(self):
        self.reader.find("push button", "Sign in", timeout=WAIT_S)
        self.press("push button", "Sign in")
        self.press("push button", "Sign in with Google")
        wait_for("the signed-in account in the sidebar",
                 lambda: self.reader.find_all("push button", SIGNED_IN, prefix=True))

    def open_page(self, title):
        self.program.focus()
        self.program.keys("ctrl+k")
        time.sleep(0.8)
        self.program.type(title)
        time.sleep(1.2)
        self.program.keys("Return")
        wait_for(f"the page {title!r} to open", lambda: self.shows(FIRST_LINE))


# -- the second computer, in a process of its own ---------------------------

def peer(program, addresses_file, folder, theme, shots):
    """Runs the second computer and answers the first's commands, one JSON
    line each, until "close"."""
    without = newcomer_run.relaunch_for_screen_reader()
    if without:
        print(ANSWER + json.dumps({"error": without}), flush=True)
        return 1
    folder = Path(folder)
    display = test_display()
    keyring = computer = None
    try:
        keyring = account_run.keyring_for(folder)
        themed(folder, theme)
        service = Addresses(json.loads(Path(addresses_file).read_text()))
        computer = Computer(Run(program, display, folder), service, theme, shots, "second")
        for line in sys.stdin:
            command = json.loads(line)
            answer = {"ok": True}
            try:
                what = command["do"]
                if what == "sign-in":
                    computer.sign_in()
                elif what == "open":
                    computer.open_page(command["title"])
                elif what == "shows":
                    answer["shows"] = computer.shows(command["text"])
                elif what == "button":
                    answer["signed_out"] = bool(computer.reader.find_all("push button", "Sign in"))
                elif what == "shot":
                    computer.shot(command["step"])
                elif what == "close":
                    computer.close()
                    computer = None
                    print(ANSWER + json.dumps(answer), flush=True)
                    break
            except (RunFailed, LookupError, OSError, ValueError) as error:
                answer = {"ok": False, "error": str(error), "screen": computer.reader.dump()[-3000:] if computer else ""}
            print(ANSWER + json.dumps(answer), flush=True)
    finally:
        if computer:
            computer.program.kill()
        if keyring:
            keyring.close()
        display.close()
    return 0


class Peer:
    """The first computer's end of the pipe to the second."""

    def __init__(self, program, addresses, folder, theme, shots):
        self.folder = Path(folder)
        (self.folder / "addresses.json").write_text(json.dumps(addresses))
        own = tempfile.mkdtemp(prefix=newcomer_run.OWN_BUS_FOLDER)
        env = {**os.environ, newcomer_run.OWN_BUS_MARK: "1", "XDG_CACHE_HOME": own, "XDG_RUNTIME_DIR": own}
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.own = own
        self.process = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, __file__, "--peer", program, str(self.folder / "addresses.json"),
             str(self.folder), theme, shots or ""],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.run = Run(program, None, self.folder)

    def ask(self, what, **details):
        self.process.stdin.write(json.dumps({"do": what, **details}) + "\n")
        self.process.stdin.flush()
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RunFailed(f"the second computer ended before answering {what!r}")
            if line.startswith(ANSWER):
                break
        answer = json.loads(line[len(ANSWER):])
        if not answer.get("ok"):
            raise RunFailed(f"the second computer, {what!r}: {answer.get('error')}\n{answer.get('screen', '')}")
        return answer

    def close(self):
        try:
            self.ask("close")
        finally:
            self.end()

    def end(self):
        """Without more commands the second computer ends its program, its
        keyring and its display, and its session bus goes with it."""
        try:
            self.process.stdin.close()
            self.process.wait(timeout=WAIT_S)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


def block_holding(run, text):
    return run.sql("SELECT blocks.uid FROM blocks JOIN pages ON pages.uid = blocks.page_uid "
                   f"WHERE pages.title = '{TITLE}' AND blocks.text LIKE '%{text}%'")


def steps(first, second, service, shots):
    # 1. Signed out on both.
    first.reader.find("push button", "Sign in", timeout=WAIT_S)
    if not second.ask("button")["signed_out"]:
        raise RunFailed("the second computer's button does not offer the sign-in")
    first.shot("signed-out")
    second.ask("shot", step="signed-out")
    print("passed: both signed out, the button offers the sign-in")

    # 2. Both signed in through the fake Google page.
    first.sign_in()
    second.ask("sign-in")
    first.shot("signed-in")
    second.ask("shot", step="signed-in")
    print("passed: both signed in through the browser")

    # 3. A page from the first reaches the second, which opens it.
    first.program.focus()
    first.program.keys("ctrl+n")
    first.type_title(TITLE)
    first.program.type(FIRST_LINE)
    wait_for("the first line on the second computer", lambda: block_holding(second.run, FIRST_LINE))
    second.ask("open", title=TITLE)
    print("passed: a page written on the first computer opened on the second")

    # 4. A sentence typed on the first is on the second within 5 s.
    first.program.keys("Return")
    first.program.type(SENTENCE)
    typed = time.monotonic()
    while not block_holding(second.run, SENTENCE):
        if time.monotonic() - typed > ARRIVAL_S:
            raise RunFailed(f"the sentence was not on the second computer {ARRIVAL_S} s after it was typed; "
                            f"the first holds {block_holding(first.run, SENTENCE)}")
        time.sleep(0.05)
    arrived = time.monotonic() - typed
    wait_for("the sentence on the second computer's screen", lambda: second.ask("shows", text=SENTENCE)["shows"],
             timeout=5)
    first.shot("typed")
    second.ask("shot", step="arrived")
    print(f"passed: the sentence was on the second computer {arrived:.1f} s after the last keystroke, and shown")

    # 5. The states a person sees: syncing while the service is slow, and
    # no connection once it is gone.
    service.slow(4000)
    first.program.type(" again")
    wait_for("the syncing line", lambda: first.shows(SYNCING), timeout=12)
    first.shot("syncing")
    service.slow(0)
    service.close()
    first.program.type(" offline")
    wait_for("the offline line", lambda: first.shows(OFFLINE), timeout=15)
    first.shot("offline")
    print("passed: the button showed syncing, then no connection")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--peer":
        return peer(*sys.argv[2:7])
    stop = newcomer_run.preflight(__doc__, ("Xvfb", "xdotool", "sqlite3", "gnome-keyring-daemon", "secret-tool",
                                            "dbus-send", "dbus-run-session"),
                                  arguments=len(sys.argv) if len(sys.argv) in (3, 4) else 3, screen_reader=True)
    if stop is not None:
        return stop
    theme = sys.argv[3] if len(sys.argv) == 4 else "light"
    shots = os.environ.get("VELLUMO_SHOT_DIR")
    display = test_display()
    failure = None
    service = keyring = first = second = None
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-sync-") as folder:
            first_home = Path(folder) / "first"
            second_home = Path(folder) / "second"
            first_home.mkdir()
            second_home.mkdir()
            run = Run(sys.argv[1], display, first_home)
            try:
                service = Service(sys.argv[2])
                keyring = account_run.keyring_for(first_home)
                themed(first_home, theme)
                second = Peer(sys.argv[1], service.addresses, second_home, theme, shots)
                first = Computer(run, service, theme, shots, "first")
                steps(first, second, service, shots)
                service = None
                second.close()
                second = None
                first.close()
                first = None
            except (RunFailed, LookupError, OSError, ValueError) as error:
                failure = error
                pages_run.report_failure(error, first, display, first_home,
                                         shots and Path(shots) / "sync-run-failure.png")
                log = second_home / "program.log"
                if log.exists():
                    print("second computer:", log.read_text(errors="replace")[-3000:])
            finally:
                if second:
                    second.end()
                if keyring:
                    keyring.close()
                if service:
                    service.close()
    finally:
        display.close()
        newcomer_run.remove_own_bus_folder()
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main())
