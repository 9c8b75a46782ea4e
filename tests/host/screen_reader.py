"""Finds the controls of a running program through AT-SPI, as a screen
reader would, and says where they are on the screen so that xdotool can
press them like a person.

Needs the system's AT-SPI bindings (pyatspi) and a session bus; the program
runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""

import time

import pyatspi
from gi.repository import GLib


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


class ScreenReader:
    def __init__(self, pid):
        self.pid = pid

    def application(self):
        # The bindings learn of programs that started later, and of their
        # changes, from bus messages handled on the main context.
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def nodes(self):
        app = self.application()
        return list(walk(app)) if app is not None else []

    @staticmethod
    def showing(node):
        try:
            return node.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def showing_nodes(self, roles):
        """Every node of one of `roles` that shows, as (role, name, node)."""
        found = []
        for node in self.nodes():
            try:
                role = node.getRoleName()
                if role in roles and self.showing(node):
                    found.append((role, node.name or "", node))
            except Exception:
                continue
        return found

    def find_all(self, role, name=None, prefix=False):
        found = []
        for node in self.nodes():
            try:
                if node.getRoleName() != role or not self.showing(node):
                    continue
                text = node.name or ""
            except Exception:
                continue
            if name is None or text == name or (prefix and text.startswith(name)):
                found.append(node)
        return found

    def find(self, role, name=None, timeout=15, prefix=False):
        deadline = time.monotonic() + timeout
        while True:
            found = self.find_all(role, name, prefix)
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise LookupError(f"no {role} named {name!r} is showing")
            time.sleep(0.2)

    def gone(self, role, name, timeout=15):
        deadline = time.monotonic() + timeout
        while self.find_all(role, name):
            if time.monotonic() > deadline:
                raise LookupError(f"the {role} {name!r} is still showing")
            time.sleep(0.2)

    def focused(self, role, name, timeout=15):
        """Waits until the control of that role and name has the focus."""
        deadline = time.monotonic() + timeout
        while True:
            for node in self.find_all(role, name):
                try:
                    if node.getState().contains(pyatspi.STATE_FOCUSED):
                        return node
                except Exception:
                    continue
            if time.monotonic() > deadline:
                raise LookupError(f"the {role} {name!r} never took the focus")
            time.sleep(0.2)

    @staticmethod
    def centre(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    @staticmethod
    def extents(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def dump(self):
        lines = []
        for node in self.nodes():
            try:
                if not self.showing(node):
                    continue
                lines.append(f"{node.getRoleName()}: {node.name!r} {self.extents(node)}")
            except Exception:
                continue
        return "\n".join(lines)


class Announcements:
    """What the program tells a screen reader came into view (its AT-SPI
    events), kept as it is told: a notice or a dialog that shows for a few
    seconds is heard even when one walk of the whole tree outlasts it on a
    busy machine. The events are handed over while the reader's main
    context runs (`listen`, and every walk of the tree), on the thread that
    runs it: the bindings are not safe for two threads at once, so a run
    that listens uses them from one thread only."""

    EVENTS = ("object:state-changed:showing", "object:children-changed:add",
              "object:property-change:accessible-name")

    def __init__(self):
        self._names = []
        self._shown = []
        pyatspi.Registry.registerEventListener(self._heard, *self.EVENTS)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._heard, *self.EVENTS)

    @staticmethod
    def listen():
        """Hands over the events that came meanwhile."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def _heard(self, event):
        nodes = [event.source]
        if event.type.startswith("object:children-changed") and event.any_data is not None:
            nodes.append(event.any_data)
        for node in nodes:
            try:
                name = node.name or ""
                self._shown.append((node.getRoleName(), name, node))
                self._names.append(name)
                self._names.extend(child.name or "" for child in node)
            except Exception:  # noqa: BLE001 - the node may be gone already
                continue

    def heard(self, prefix):
        """The first name told so far that begins with `prefix`, or None."""
        return next((name for name in self._names if name and name.startswith(prefix)), None)

    def shown(self, role, name):
        """The nodes of that role and name told so far, latest first."""
        return [node for told_role, told_name, node in reversed(self._shown)
                if told_role == role and told_name == name]
