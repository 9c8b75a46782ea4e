#!/usr/bin/env python3
"""Starts the probe program and finds its controls through AT-SPI by role and name.

Run inside a session bus and an X display (see the CTest entry). Exits 0 when a
button, a check box, a menu and a dialog were found with their names.
"""
import subprocess
import sys
import time

import pyatspi

WANTED = {
    ("push button", "Save page"),
    ("check box", "Include attachments"),
    ("popup menu", None),
    ("menu item", "Rename page"),
    ("dialog", "Delete page?"),
}


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def main():
    probe = subprocess.Popen([sys.argv[1], "25"])
    try:
        deadline = time.time() + 20
        found = set()
        while time.time() < deadline:
            time.sleep(1)
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is None or "probe" not in (app.name or ""):
                    continue
                for node in walk(app):
                    role, name = node.getRoleName(), node.name
                    for want_role, want_name in WANTED:
                        if role == want_role and (want_name is None or name == want_name):
                            found.add((want_role, want_name))
                        if role == "check box" and name == "Include attachments":
                            if not node.getState().contains(pyatspi.STATE_CHECKED):
                                found.discard(("check box", "Include attachments"))
            if found == WANTED:
                print("found", sorted(found, key=str))
                return 0
        print("missing", sorted(WANTED - found, key=str), file=sys.stderr)
        return 1
    finally:
        probe.kill()


if __name__ == "__main__":
    sys.exit(main())
