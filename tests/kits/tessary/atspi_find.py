#!/usr/bin/env python3
"""Starts the probe program, finds its controls through AT-SPI by role and name,
and uses their actions.

Run inside a session bus and an X display (see the CTest entry). Exits 0 when
every wanted control was found with its name, states and actions, and when the
toggle and press actions changed what the controls report.
"""
import subprocess
import sys
import time

import pyatspi

WANTED = {
    ("push button", "Save page"),
    ("check box", "Include attachments"),
    ("push button", "Meeting notes"),
    ("push button", "Favourites"),
    ("push button", "Ana Lima, ana@example.org"),
    ("page tab list", None),
    ("page tab", "Comments, tab 2 of 3"),
    ("popup menu", None),
    ("menu item", "Rename page"),
    ("dialog", "Delete page?"),
    ("push button", "Cancel"),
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


def find_nodes():
    nodes = {}
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or "probe" not in (app.name or ""):
            continue
        for node in walk(app):
            role, name = node.getRoleName(), node.name
            for want_role, want_name in WANTED:
                if role == want_role and (want_name is None or name == want_name):
                    nodes.setdefault((want_role, want_name), node)
    return nodes


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return {}
    return {a.getName(i): (i, a.getDescription(i)) for i in range(a.nActions)}


def do(node, name):
    node.queryAction().doAction(actions(node)[name][0])


def state(node, s):
    return node.getState().contains(s)


def wait_for(check, seconds=5):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if check():
            return True
        time.sleep(0.2)
    return False


def check_actions(nodes):
    """Each entry: what was wrong, or nothing."""
    problems = []
    save = nodes[("push button", "Save page")]
    if "Press" not in actions(save):
        problems.append("button without Press: %s" % actions(save))
    cancel = nodes[("push button", "Cancel")]
    if "Press" not in actions(cancel):
        problems.append("dialog button without Press: %s" % actions(cancel))
    row = nodes[("push button", "Meeting notes")]
    if not {"Press", "ShowMenu"} <= set(actions(row)):
        problems.append("list row actions: %s" % actions(row))
    if row.description != "Edited today":
        problems.append("list row description: %r" % row.description)

    box = nodes[("check box", "Include attachments")]
    if not state(box, pyatspi.STATE_CHECKED):
        problems.append("check box not checked at first")
    if "Toggle" not in actions(box):
        problems.append("check box without Toggle: %s" % actions(box))
    else:
        do(box, "Toggle")
        if not wait_for(lambda: not state(box, pyatspi.STATE_CHECKED)):
            problems.append("Toggle left the check box checked")

    header = nodes[("push button", "Favourites")]
    if not state(header, pyatspi.STATE_EXPANDABLE) or state(header, pyatspi.STATE_EXPANDED):
        problems.append("disclosure should be expandable and collapsed")
    press = actions(header).get("Press")
    if not press or press[1] != "Expand":
        problems.append("disclosure press hint: %s" % actions(header))
    else:
        do(header, "Press")
        if not wait_for(lambda: state(header, pyatspi.STATE_EXPANDED)):
            problems.append("Press did not expand the disclosure")

    tab = nodes[("page tab", "Comments, tab 2 of 3")]
    if state(tab, pyatspi.STATE_SELECTED):
        problems.append("second tab selected at first")
    elif "Press" in actions(tab):
        do(tab, "Press")
        if not wait_for(lambda: state(tab, pyatspi.STATE_SELECTED)):
            problems.append("Press did not select the tab")
    else:
        problems.append("tab without Press: %s" % actions(tab))
    return problems


def main():
    probe = subprocess.Popen([sys.argv[1], "40"])
    try:
        deadline = time.time() + 25
        nodes = {}
        while time.time() < deadline:
            time.sleep(1)
            nodes = find_nodes()
            if set(nodes) == WANTED:
                break
        missing = WANTED - set(nodes)
        if missing:
            print("missing", sorted(missing, key=str), file=sys.stderr)
            return 1
        print("found", sorted(nodes, key=str))
        problems = check_actions(nodes)
        if problems:
            print("\n".join(problems), file=sys.stderr)
            return 1
        print("actions work")
        return 0
    finally:
        probe.kill()


if __name__ == "__main__":
    sys.exit(main())
