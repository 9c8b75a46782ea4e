#!/usr/bin/env python3
"""Signing in to the account in the real program, on an X display of its own.

The fake account service runs as a program of its own on 127.0.0.1, and the
program is pointed at it through its environment (the service address,
the OAuth client and Google's two addresses). The system browser is a
script named xdg-open, first on the program's PATH, that loads the address
it is given and follows the fake Google page's redirect back to the
program's one-time loopback address, as a browser would. The session goes
to a Secret Service (gnome-keyring) started for the run on the run's own
session bus.

  0. A page made with Ctrl+N and written.
  1. Settings › Account, opened with Ctrl+, and the section's entry
     pressed with the pointer: the signed-out view with "Sign in".
  2. "Sign in", then "Sign in with Google" in the dialog: the browser was
     asked for the fake Google page; the section shows the user, the
     e-mail, this app's two devices of the account (not the other app's)
     and this computer with its badge. The session is in the Secret
     Service (secret-tool finds it) and no token is in any file of the
     data, config or cache folders.
  3. "Sign out" and its confirmation; the page written before signing in
     is unsent, so the unsent-changes question and the second confirmation
     come before the section is signed out again. The service was told,
     the Secret Service no longer holds the session, and the page and its
     blocks are gone from the database, also after the program was closed
     with the page still open.

The run fails, saying what is missing, when Xvfb, xdotool, dbus-run-session,
gnome-keyring-daemon, secret-tool, dbus-send or the AT-SPI bindings are not installed
(tools/setup installs them). VELLUMO_SHOT_DIR, when set, gets the section's
screenshots ("account-signed-out-<theme>.png", "account-signed-in-<theme>.png").

Usage: account_run.py <path to the vellumo program> <path to fake_account_server> [light|dark]
"""

import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import newcomer_run  # noqa: E402
import pages_run  # noqa: E402
from newcomer_run import WAIT_S, Program, Run, RunFailed, test_display, wait_for  # noqa: E402

ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}
SESSION_KEY = ("user", "orbisk_sync.session", "server", "vellumo")

# The browser: records the address, then loads it and follows redirects, so
# the fake Google page sends the code back to the program.
BROWSER = """#!/usr/bin/env python3
import sys, urllib.request
with open(sys.argv[0] + ".log", "a") as log:
    log.write(sys.argv[1] + "\\n")
urllib.request.urlopen(sys.argv[1], timeout=30).read()
"""


class FakeService:
    """The fake account service's program and its request log."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            raise RunFailed("the fake account service did not start")
        self.addresses = json.loads(line)

    def requests(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def wait_request(self, method, path):
        return wait_for(f"{method} {path} at the account service",
                        lambda: [r for r in self.requests() if r["method"] == method and r["path"] == path])

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Keyring:
    """gnome-keyring's Secret Service for the run's home, unlocked."""

    def __init__(self, env):
        self.env = env
        self.process = subprocess.Popen(
            ["gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.process.stdin.write(b"run-password")
        self.process.stdin.close()
        # Probed only once this daemon holds the name: a probe before would
        # have the bus start a keyring of its own, locked.
        wait_for("the keyring on the session bus", self.owns_name)
        wait_for("the Secret Service", self.ready)

    def owns_name(self):
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                               "string:org.freedesktop.secrets"], env=self.env, capture_output=True, text=True,
                              timeout=WAIT_S)
        return "boolean true" in done.stdout

    def tool(self, *args, text_in=""):
        done = subprocess.run(["secret-tool", *args], env=self.env, input=text_in, capture_output=True, text=True,
                              timeout=WAIT_S)
        return done.stdout if done.returncode == 0 else None

    def ready(self):
        self.tool("store", "--label=probe", "probe", "1", text_in="x")
        return self.tool("lookup", "probe", "1") == "x"

    def session(self):
        return self.tool("lookup", *SESSION_KEY)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def keyring_for(folder):
    """The Secret Service of a data folder's home, on this process's session bus."""
    return Keyring({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(folder),
                    "XDG_DATA_HOME": f"{folder}/data", "XDG_CONFIG_HOME": f"{folder}/config",
                    "XDG_CACHE_HOME": f"{folder}/cache", "XDG_RUNTIME_DIR": f"{folder}/runtime",
                    "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})


class Session(pages_run.Session):
    """One run of the program, driven through its controls as the pages'
    run drives them, over the fake account service."""

    def __init__(self, run, service, theme, shots):
        self.run = run
        self.theme = theme
        self.shots = shots
        bin_folder = run.home / "bin"
        bin_folder.mkdir(exist_ok=True)
        self.browser = bin_folder / "xdg-open"
        self.browser.write_text(BROWSER)
        self.browser.chmod(0o755)
        env = {**ACCESSIBLE, "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
               "PATH": f"{bin_folder}:{os.environ.get('PATH', '/usr/bin:/bin')}",
               "VELLUMO_ACCOUNT_SERVICE_URL": service.addresses["service"],
               "VELLUMO_GOOGLE_CLIENT_ID": service.addresses["client_id"],
               "VELLUMO_GOOGLE_CLIENT_SECRET": service.addresses["client_secret"],
               "VELLUMO_GOOGLE_AUTHORIZATION_URL": service.addresses["authorize"],
               "VELLUMO_GOOGLE_TOKEN_URL": service.addresses["token"]}
        self.program = Program(run.program_path, run.display, run.home, env)
        self.reader = newcomer_run.ScreenReader(self.program.process.pid)
        wait_for("the database", run.database_ready)
        self.reader.find("push button", "Create", timeout=30)  # the workspace's sidebar is up
        self.program.focus()

    def press(self, role, name, timeout=15):
        self.press_last(role, name, timeout)

    def press_in_row(self, row_title, role, name, timeout=WAIT_S):
        """The control of that name in the settings row titled `row_title`,
        paging the settings down through the scroll bar's trough until the
        control lies inside the dialog: one scrolled out of the page still
        reads as showing."""
        deadline = time.monotonic() + timeout
        while True:
            dialog = self.reader.find("dialog", "Settings")
            _, top, _, height = self.reader.extents(dialog)
            title = self.reader.find("label", row_title)
            _, row_y, _, row_height = self.reader.extents(title)
            in_row = [node for node in self.reader.find_all(role, name)
                      if row_y <= self.reader.centre(node)[1] <= row_y + row_height]
            if in_row and top < self.reader.centre(in_row[0])[1] < top + height - 8:
                self.point(in_row[0], 1)
                return
            bars = self.reader.find_all("scroll bar")
            if bars:
                x, y, width, bar_height = self.reader.extents(bars[-1])
                self.program.xdotool("mousemove", "--sync", str(x + width // 2), str(y + bar_height - 4))
                self.program.xdotool("click", "1")
            if time.monotonic() > deadline:
                raise RunFailed(f"no {role} {name!r} came into view in the row {row_title!r}")
            time.sleep(0.4)

    def texts(self):
        return {node.name for node in self.reader.find_all("label")}

    def wait_texts(self, what, wanted, timeout=WAIT_S):
        return wait_for(what, lambda: set(wanted) <= self.texts(), timeout=timeout)

    def shot(self, name):
        if not self.shots:
            return
        self.program.xdotool("mousemove", "0", "0", check=False)
        time.sleep(0.5)
        path = Path(self.shots) / f"{name}-{self.theme}.png"
        subprocess.run(["import", "-display", self.program.display.name, "-window", "root", str(path)],
                       check=False, timeout=30)

    def close(self):
        code = self.program.close()
        if code != 0:
            raise RunFailed(f"closing did not end the program cleanly (exit code {code})")


def files_holding(folder, secret):
    found = []
    for path in Path(folder).rglob("*"):
        try:
            if path.is_file() and secret.encode() in path.read_bytes():
                found.append(str(path))
        except OSError:
            continue
    return found


def step_page(s, run):
    s.program.keys("ctrl+n")
    s.type_title("Kept on this computer")
    s.program.type("A line not sent yet")
    try:
        wait_for("the page's line to be stored", lambda: run.sql(
            "SELECT 1 FROM blocks JOIN pages ON pages.uid = blocks.page_uid "
            "WHERE pages.title = 'Kept on this computer' AND blocks.text LIKE '%A line not sent yet%'"))
    except RunFailed:
        raise RunFailed(f"the pages hold {run.sql('SELECT title FROM pages')} and "
                        f"{run.sql('SELECT type, text FROM blocks')}")


def step_signed_out(s):
    s.program.keys("ctrl+comma")
    s.press("push button", "Account")
    s.reader.find("push button", "Sign in", timeout=WAIT_S)
    s.shot("account-signed-out")


def step_sign_in(s, service, keyring, run):
    s.press("push button", "Sign in")
    s.press("push button", "Sign in with Google")
    s.wait_texts("the signed-in account", {"Ada Lovelace", "ada@example.com"})
    s.wait_texts("the devices of this app", {"Ada's Phone", "Studio iMac", "This computer"})
    if "Tablet" in s.texts():
        raise RunFailed("another app's device is listed")
    opened = Path(str(s.browser) + ".log").read_text().split()
    if len(opened) != 1 or not opened[0].startswith(service.addresses["authorize"]):
        raise RunFailed(f"the browser was asked for {opened}")
    service.wait_request("POST", "/v1/auth/google")
    stored = keyring.session()
    if not stored:
        raise RunFailed("the session is not in the Secret Service")
    tokens = json.loads(stored)
    for name in ("access_token", "refresh_token"):
        token = tokens.get(name) or tokens.get("session", {}).get(name)
        if not token:
            raise RunFailed(f"the stored session has no {name}: {sorted(tokens)}")
        holding = files_holding(run.home, token)
        if holding:
            raise RunFailed(f"the {name} is written to {holding}")
    s.shot("account-signed-in")


def step_sign_out(s, service, keyring, run):
    s.press_in_row("Sign out of this computer", "push button", "Sign out")
    # The question, then, when the workspace holds unsent changes, the
    # unsent-changes question and its second confirmation.
    s.reader.find("dialog", "Sign out of this computer?", timeout=WAIT_S)
    s.press("push button", "Sign out")
    # The page written before holds the sign-out until lost on purpose.
    s.reader.find("dialog", "Unsent changes", timeout=WAIT_S)
    s.press("push button", "Sign out anyway")
    s.reader.find("dialog", "Lose the changes?", timeout=WAIT_S)
    s.press("push button", "Sign out and lose them")
    s.reader.find("push button", "Sign in", timeout=WAIT_S)
    service.wait_request("POST", "/v1/auth/logout")
    wait_for("the session to leave the Secret Service", lambda: not keyring.session())
    wait_for("this computer's pages to be cleared", lambda: pages_left(run) == 0)
    s.shot("account-signed-out-again")


def pages_left(run):
    return run.sql("SELECT count(*) AS n FROM pages")[0]["n"] + run.sql("SELECT count(*) AS n FROM blocks")[0]["n"]


def main():
    stop = newcomer_run.preflight(__doc__, ("Xvfb", "xdotool", "gnome-keyring-daemon", "secret-tool", "dbus-send"),
                                  arguments=len(sys.argv) if len(sys.argv) in (3, 4) else 3, screen_reader=True)
    if stop is not None:
        return stop
    theme = sys.argv[3] if len(sys.argv) == 4 else "light"
    display = test_display()
    shots = os.environ.get("VELLUMO_SHOT_DIR")
    failure = None
    service = keyring = session = None
    try:
        with tempfile.TemporaryDirectory(prefix="vellumo-account-") as folder:
            run = Run(sys.argv[1], display, Path(folder))
            try:
                service = FakeService(sys.argv[2])
                keyring = keyring_for(folder)
                if theme == "dark":
                    config = Path(folder) / "config" / "Vellumo"
                    config.mkdir(parents=True, exist_ok=True)
                    (config / "Vellumo.conf").write_text("[General]\nvellumo.theme_mode=dark\n")
                session = Session(run, service, theme, shots)
                step_page(session, run)
                print("passed: a page written before signing in")
                step_signed_out(session)
                print("passed: the signed-out section")
                step_sign_in(session, service, keyring, run)
                print("passed: signed in through the browser")
                step_sign_out(session, service, keyring, run)
                print("passed: signed out, the unsent page lost only after two answers")
                session.close()
                session = None
                if pages_left(run):
                    raise RunFailed("the page open while signing out was written again")
                print("passed: nothing written back after the clear")
            except (RunFailed, LookupError, OSError, ValueError) as error:
                failure = error
                pages_run.report_failure(error, session, display, Path(folder),
                                         shots and Path(shots) / "account-run-failure.png")
            finally:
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
