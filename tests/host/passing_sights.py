"""Watches for what a program shows for a second or a few only (a progress
dialog, a notice), looked for while the run goes on with its next steps.

Every watch looks on the run's own thread: the run lets them look (`look`)
while it waits, and each result waits by letting them look. The AT-SPI
bindings are not safe for two threads at once, so no watch has a thread of
its own. What the program tells a screen reader (`screen_reader.
Announcements`) is heard as it comes; a walk of the whole tree every few
seconds looks as well, for a sight the events did not tell.
"""

import time

import screen_reader

WALK_EVERY_S = 3
LOOK_EVERY_S = 0.05


class Sights:
    """The watches running for one program, sharing one listener."""

    def __init__(self, reader):
        self.reader = reader
        self.watches = []
        self.told = None
        self.walked = 0.0

    def start(self, watch):
        if self.told is None:
            self.told = screen_reader.Announcements()
            self.walked = time.monotonic()  # the events come first
        self.watches.append(watch)

    def end(self, watch):
        if watch in self.watches:
            self.watches.remove(watch)
        if not self.watches and self.told is not None:
            self.told.close()
            self.told = None

    def look(self):
        """Hands the events over and lets every running watch look."""
        if self.told is None:
            return
        self.told.listen()
        for watch in list(self.watches):
            watch.hear(self.told)
        waiting = [watch for watch in self.watches if not watch.done()]
        if waiting and time.monotonic() - self.walked > WALK_EVERY_S:
            try:
                shown = self.reader.showing_nodes({watch.role for watch in waiting})
            except Exception:  # noqa: BLE001 - the tree changes under the reader
                shown = []
            self.walked = time.monotonic()
            for watch in waiting:
                watch.see([(name, node) for role, name, node in shown if role == watch.role])

    def wait(self, watch, timeout):
        """Looks until `watch` is done or `timeout` passed (once at least),
        then ends it."""
        deadline = time.monotonic() + timeout
        try:
            while True:
                self.look()
                if watch.done() or time.monotonic() >= deadline:
                    return
                time.sleep(LOOK_EVERY_S)
        finally:
            self.end(watch)


class Notice:
    """The first name beginning with `prefix` that the program showed (a
    walk of the tree looks at nodes of `role`)."""

    def __init__(self, prefix, role="label"):
        self.prefix = prefix
        self.role = role
        self.text = None

    def done(self):
        return self.text is not None

    def hear(self, told):
        if self.text is None:
            self.text = told.heard(self.prefix)

    def see(self, shown):
        self.text = next((name for name, _ in shown if name.startswith(self.prefix)), None)


class DialogShot:
    """A screenshot taken while the dialog named `title` shows (`take`
    takes it), kept when the dialog still shows after the picture."""

    role = "dialog"

    def __init__(self, title, take):
        self.title = title
        self.take = take
        self.taken = False

    def done(self):
        return self.taken

    def hear(self, told):
        if not self.taken:
            self.try_with(told.shown("dialog", self.title)[:1])

    def see(self, shown):
        self.try_with([node for name, node in shown if name == self.title][:1])

    def try_with(self, dialogs):
        if not dialogs or not screen_reader.ScreenReader.showing(dialogs[0]):
            return
        picture = self.take()
        if screen_reader.ScreenReader.showing(dialogs[0]):
            self.taken = True
        elif picture:
            picture.unlink(missing_ok=True)  # the dialog went meanwhile
