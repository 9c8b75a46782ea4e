"""Finds the controls of a running program through AT-SPI, as a screen
reader would, and says where they are on the screen so that xdotool can
press them like a person.

Needs the system's AT-SPI bindings (pyatspi) and a session bus; the program
runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""

import time

import pyatspi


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
