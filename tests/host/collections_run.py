#!/usr/bin/env python3
"""Collections and their properties in the real program, in the light or
the dark theme, on an X display of its own.

The program starts on an empty data folder; its controls are found through
AT-SPI, as a screen reader finds them, and pressed with xdotool's pointer
and keys; what it kept is read back with the sqlite3 command-line tool.

  1. File ▸ New Collection… (and Ctrl+Shift+N) makes a blank collection and
     one of each starter: Tasks, Projects (linked to the existing Tasks
     after the dialog's question), Reading list and Meetings, each with the
     starter's properties, options, colours and views, the meetings with
     their template entry.
  2. In the blank collection's properties dialog, the New Property button
     adds a property of every type a user can choose.
  3. The meetings' date property, whose template entry holds a value, is
     changed to text in its property dialog: the dialog warns that the
     value will not carry over, and once saved the value is kept as the
     row's legacy value.
  4. In the properties panel: a property moved down from its menu, one
     hidden in every view, one deleted and brought back with the notice's
     Undo.
  5. The inspector's Properties tab of a collection lists its properties.

Every step it cannot perform fails the run. VELLUMO_SHOT_DIR, when set,
gets a screenshot of every dialog and panel ("<name>-<theme>.png");
VELLUMO_TEST_DISPLAY and VELLUMO_X_DISPLAY pick the display as for
newcomer_run.py. Run it with the system's python3 (it holds the AT-SPI
bindings); it starts its own session bus.

Usage: collections_run.py <path to the vellumo program> light|dark
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import newcomer_run  # noqa: E402
import first_hour_run  # noqa: E402
import passing_sights  # noqa: E402
from first_hour_run import preset_theme  # noqa: E402
from newcomer_run import Run, RunFailed, test_display, wait_for  # noqa: E402

TOOLS = ("Xvfb", "xdotool", "sqlite3", "import")
WAIT_S = newcomer_run.WAIT_S


class Session(first_hour_run.Session):
    """One run of the program whose controls are found through AT-SPI."""

    # -- pressing ---------------------------------------------------------------

    def point(self, node, button=1):
        x, y = self.reader.centre(node)
        self.workspace.point(x, y, button)

    def press(self, role, name, timeout=WAIT_S, prefix=False):
        self.point(self.reader.find(role, name, timeout, prefix=prefix))

    def press_last(self, role, name, timeout=WAIT_S, prefix=False):
        """The control of that name shown last: the one in the dialog that
        came over the others."""
        # One look that waits: a notice's button found by one look may be
        # gone by the next.
        found = wait_for(f"the {role} {name!r}", lambda: self.reader.find_all(role, name, prefix=prefix),
                         timeout=timeout)
        self.point(found[-1])

    def shot(self, name):
        # The pointer out of the way: no hover in the pictures.
        self.program.xdotool("mousemove", "1390", "890", check=False)
        time.sleep(0.4)
        return super().shot(name)

    def dump(self):
        return self.reader.dump()


# -- what the program kept -------------------------------------------------------


def q(text):
    return "'" + text.replace("'", "''") + "'"


def collections(run):
    return run.sql("SELECT uid, title, collection_config FROM pages WHERE kind = 'collection' AND trashed_at IS NULL "
                   "ORDER BY created_at, uid")


def collection_named(run, title):
    rows = [c for c in collections(run) if c["title"] == title]
    if len(rows) != 1:
        raise RunFailed(f"{len(rows)} collections titled {title!r}")
    return rows[0]


def properties_of(run, collection_uid, live=True):
    where = " AND deleted_at IS NULL" if live else ""
    return run.sql(f"SELECT * FROM properties WHERE collection_uid = {q(collection_uid)}{where} ORDER BY sort_key, uid")


def options_of(run, property_uid):
    return run.sql(f"SELECT name, color, status_group FROM property_options WHERE property_uid = {q(property_uid)} "
                   "AND deleted_at IS NULL ORDER BY sort_key, uid")


def views_of(run, collection_uid):
    return run.sql(f"SELECT * FROM views WHERE collection_uid = {q(collection_uid)} ORDER BY sort_key, uid")


def dump_and_fail(session, message):
    raise RunFailed(message + "\n" + session.dump()[-6000:])


def new_collection(s, run, tile, via_menu=False, answer=None):
    """A collection made in the new-collection dialog from the tile whose
    label starts with `tile`, answering the link question with `answer`
    when it comes; the collections it made."""
    before = len(collections(run))
    if via_menu:
        s.choose("File", "New collection")
    else:
        s.program.focus()
        s.program.keys("ctrl+shift+n")
    s.press("push button", tile + ".", prefix=True)
    s.shot(f"new-collection-{tile.split()[0].lower()}")
    s.press_last("push button", "Create collection")
    if answer:
        s.reader.find("dialog", "Link to your Tasks collection?")
        s.shot("new-collection-link")
        s.press_last("push button", answer)
    made = wait_for(f"the {tile} collection", lambda: collections(run)[before:] or None)
    s.reader.find("push button", "More collection options")  # the new collection is open
    time.sleep(0.5)
    return made


# What each starter makes: its properties in order (name, stored type, the
# options as (name, colour, status group), and the config keys that must
# hold), and its views (name, type).
STATUS_TASKS = [("To do", "gray", "todo"), ("In progress", "blue", "doing"), ("Done", "green", "done")]
STARTERS = {
    "tasks": {
        "properties": [("Status", "status", STATUS_TASKS, {}),
                       ("Due date", "date", [], {"hasEnd": False, "hasTime": False}),
                       ("Priority", "select", [("High", "pink", None), ("Medium", "yellow", None),
                                               ("Low", "green", None)], {})],
        "views": [("By status", "list"), ("Table", "table"), ("Due today", "list")],
    },
    "projects": {
        "properties": [("Status", "status", [("Planned", "gray", "todo"), ("In progress", "blue", "doing"),
                                             ("Paused", "orange", "todo"), ("Done", "green", "done")], {}),
                       ("Timeline", "date", [], {"hasEnd": True, "hasTime": False}),
                       ("Tasks", "relation", [], {})],
        "views": [("By status", "list"), ("Table", "table")],
    },
    "readings": {
        "properties": [("Author", "text", [], {}),
                       ("Type", "select", [("Book", "blue", None), ("Article", "yellow", None),
                                           ("Video", "pink", None), ("Podcast", "lilac", None)], {}),
                       ("Status", "status", [("Want to read", "gray", "todo"), ("Reading", "blue", "doing"),
                                             ("Read", "green", "done")], {}),
                       ("Rating", "select", [("★" * n, None, None) for n in range(1, 6)], {}),
                       ("Link", "url", [], {})],
        "views": [("By status", "list"), ("Table", "table")],
    },
    "meetings": {
        "properties": [("Date", "date", [], {"hasEnd": False, "hasTime": True}),
                       ("Attendees", "multi_select", [], {}),
                       ("Type", "select", [("One-on-one", "blue", None), ("Team", "green", None),
                                           ("Client", "orange", None)], {})],
        "views": [("List", "list"), ("Table", "table")],
    },
}


def check_starter(run, collection, kind, extra=()):
    """The collection holds exactly the starter's properties, options and
    views, `extra` properties after them."""
    config = json.loads(collection["collection_config"] or "{}")
    if config.get("starter") != kind:
        raise RunFailed(f"{collection['title']!r} has the config {config}, not the starter {kind!r}")
    wanted = STARTERS[kind]
    shown = []
    for prop in properties_of(run, collection["uid"]):
        options = [(o["name"], o["color"], o["status_group"]) for o in options_of(run, prop["uid"])]
        shown.append((prop["name"], prop["type"], options, json.loads(prop["config"])))
    expected = list(wanted["properties"]) + list(extra)
    if [(n, t, o) for n, t, o, _ in shown] != [(n, t, o) for n, t, o, _ in expected]:
        raise RunFailed(f"{collection['title']!r} has the properties {shown}, not {expected}")
    for (name, _, _, config), (_, _, _, keys) in zip(shown, expected):
        if any(config.get(key) != value for key, value in keys.items()):
            raise RunFailed(f"{name!r} of {collection['title']!r} has the config {config}")
    views = [(v["name"], v["type"]) for v in views_of(run, collection["uid"])]
    if views != wanted["views"]:
        raise RunFailed(f"{collection['title']!r} has the views {views}, not {wanted['views']}")
    return shown


def step_starters(s, run):
    blank = new_collection(s, run, "Blank", via_menu=True)
    if len(blank) != 1 or blank[0]["title"] != "" or properties_of(run, blank[0]["uid"]):
        raise RunFailed(f"the blank collection is {blank}")
    if [(v["name"], v["type"]) for v in views_of(run, blank[0]["uid"])] != [("Table", "table")]:
        raise RunFailed("the blank collection does not have one Table view")

    tasks = new_collection(s, run, "Tasks")
    check_starter(run, tasks[0], "tasks")

    # Projects, linked to the Tasks made above after the dialog's question.
    projects = new_collection(s, run, "Projects and tasks", answer="Link")
    if [c["title"] for c in projects] != ["Projects"]:
        raise RunFailed(f"linking to the Tasks made {[c['title'] for c in projects]}")
    shown = check_starter(run, projects[0], "projects")
    relation = properties_of(run, projects[0]["uid"])[2]
    back = properties_of(run, tasks[0]["uid"])[-1]
    if json.loads(relation["config"]) != {"target": tasks[0]["uid"], "pair": back["uid"]}:
        raise RunFailed(f"the projects' relation has the config {shown[2][3]}")
    check_starter(run, tasks[0], "tasks",
                  extra=[("Project", "relation", [], {"target": projects[0]["uid"], "pair": relation["uid"]})])

    readings = new_collection(s, run, "Reading list")
    check_starter(run, readings[0], "readings")

    meetings = new_collection(s, run, "Meetings")
    check_starter(run, meetings[0], "meetings")
    template = run.sql(f"SELECT uid, title, is_template, parent_uid FROM pages WHERE collection_uid = "
                       f"{q(meetings[0]['uid'])} AND kind = 'page'")
    if [(t["title"], t["is_template"], t["parent_uid"]) for t in template] != [("Meeting notes", 1, meetings[0]["uid"])]:
        raise RunFailed(f"the meetings' entries are {template}")
    blocks = run.sql(f"SELECT type, plain FROM blocks WHERE page_uid = {q(template[0]['uid'])} ORDER BY sort_key")
    wanted = [("heading2", "Agenda"), ("bulleted", ""), ("heading2", "Decisions"), ("paragraph", ""),
              ("heading2", "Next steps"), ("todo", "")]
    if [(b["type"], b["plain"] or "") for b in blocks] != wanted:
        raise RunFailed(f"the meetings template holds {blocks}")
    date = properties_of(run, meetings[0]["uid"])[0]
    value = run.sql(f"SELECT value FROM property_values WHERE page_uid = {q(template[0]['uid'])} "
                    f"AND property_uid = {q(date['uid'])}")
    if [json.loads(v["value"]) for v in value] != [{"rel": "today"}]:
        raise RunFailed(f"the template's date is {value}")
    config = json.loads(meetings[0]["collection_config"])
    if config.get("defaultTemplate") != template[0]["uid"]:
        raise RunFailed(f"the meetings' config {config} does not name the template")


def open_collection_tab(s, title):
    """The collection's tab brought to the front."""
    s.press("push button", f"{title or 'Untitled'}, tab ", prefix=True)
    s.reader.find("push button", "More collection options")
    time.sleep(0.5)


def open_properties(s):
    s.press("push button", "More collection options")
    s.press("menu item", "Properties…")
    s.reader.find("push button", "New property")
    time.sleep(0.5)


# The types of the new-property dialog, with the stored type each makes.
TYPES = [("Text", "text"), ("Number", "number"), ("Select", "select"), ("Multi-select", "multi_select"),
         ("Status", "status"), ("Date", "date"), ("Checkbox", "checkbox"), ("URL", "url"),
         ("Relation", "relation"), ("Created time", "created_time"), ("Edited time", "edited_time")]


def step_every_type(s, run):
    blank = collection_named(run, "")
    open_collection_tab(s, "")
    open_properties(s)
    s.shot("properties-dialog-empty")
    for number, (label, stored) in enumerate(TYPES, start=1):
        s.press("push button", "New property")
        s.reader.focused("text", "Name")
        s.program.type(f"My {label.lower()}")
        s.press_last("push button", label)
        if label == "Relation":
            s.press_last("combo box", "Collection")
            s.press("menu item", "Tasks")
            s.shot("new-property-relation")
        if number == 1:
            s.shot("new-property-dialog")
        s.press_last("push button", "Create")
        wait_for(f"the {label} property", lambda: len(properties_of(run, blank["uid"])) == number)
        time.sleep(0.5)
    made = properties_of(run, blank["uid"])
    if [(p["name"], p["type"]) for p in made] != [(f"My {label.lower()}", stored) for label, stored in TYPES]:
        raise RunFailed(f"the blank collection has the properties {[(p['name'], p['type']) for p in made]}")
    by_type = {p["type"]: p for p in made}
    if [o["status_group"] for o in options_of(run, by_type["status"]["uid"])] != ["todo", "doing", "done"]:
        raise RunFailed("the new status property does not have one option in each group")
    tasks = collection_named(run, "Tasks")
    relation = json.loads(by_type["relation"]["config"])
    pair = properties_of(run, tasks["uid"])[-1]
    if relation != {"target": tasks["uid"], "pair": pair["uid"]} or json.loads(pair["config"]).get("pair") != \
            by_type["relation"]["uid"]:
        raise RunFailed(f"the relation is {relation}, its pair {pair}")
    if json.loads(by_type["date"]["config"]) != {"hasEnd": False, "hasTime": False}:
        raise RunFailed(f"the new date property has the config {by_type['date']['config']}")
    s.shot("properties-dialog-every-type")
    s.press_last("push button", "Close")
    s.reader.gone("push button", "New property")


def step_retype(s, run):
    """The meetings' date, which the template holds, changed to text: the
    dialog warns that the value does not carry over, and the save keeps it
    as the row's legacy value."""
    meetings = collection_named(run, "Meetings")
    date = properties_of(run, meetings["uid"])[0]
    template = run.sql(f"SELECT uid FROM pages WHERE collection_uid = {q(meetings['uid'])} AND is_template = 1")[0]
    open_collection_tab(s, "Meetings")
    open_properties(s)
    s.shot("properties-dialog-meetings")
    s.press_last("push button", "Date")
    s.reader.find("combo box", "Type")
    s.shot("property-dialog-date")
    s.press("combo box", "Type")
    s.shot("property-dialog-types")
    s.press("menu item", "Text")
    warning = s.reader.find("label", "1 value can't become Text.", prefix=True)
    if "values" in warning.name or "They're" in warning.name:
        raise RunFailed(f"the warning for one value reads {warning.name!r}")
    s.shot("property-dialog-warning")
    s.press_last("push button", "Update")
    wait_for("the date property to become text",
             lambda: run.sql(f"SELECT type FROM properties WHERE uid = {q(date['uid'])}")[0]["type"] == "text")
    row = run.sql(f"SELECT value, legacy_value FROM property_values WHERE page_uid = {q(template['uid'])} "
                  f"AND property_uid = {q(date['uid'])}")
    if len(row) != 1 or row[0]["value"] != "null" or json.loads(row[0]["legacy_value"] or "null") != {"rel": "today"}:
        raise RunFailed(f"after the change the template's value is {row}")
    s.reader.gone("combo box", "Type")


def row_menu(s, title, entry):
    """The properties panel row's menu, from its ⋯ button, and the entry."""
    # The panel's rows are built again after every change: the row and its
    # button are waited for, not taken from the first look.
    def row_and_button():
        rows = s.reader.find_all("push button", title)
        if not rows:
            return None
        _, top, _, height = s.reader.extents(rows[-1])
        more = [node for node in s.reader.find_all("push button", "More property options")
                if top <= s.reader.centre(node)[1] <= top + height]
        return more if len(more) == 1 else None
    more = wait_for(f"the row {title!r} with its ⋯ button", row_and_button)
    s.point(more[0])
    s.shot(f"property-menu-{title.lower()}")
    s.press("menu item", entry)


def live_names(run, collection):
    return [p["name"] for p in properties_of(run, collection["uid"])]


def step_panel(s, run):
    """Moved, hidden and deleted from the rows' menus in the meetings'
    properties dialog, the deletion undone from its notice."""
    meetings = collection_named(run, "Meetings")
    s.reader.find("push button", "New property")  # the properties dialog is still open
    row_menu(s, "Date", "Move down")
    wait_for("Date after Attendees", lambda: live_names(run, meetings) == ["Attendees", "Date", "Type"])

    kind = properties_of(run, meetings["uid"])[2]
    # The notice shows for five seconds, which one walk of the whole tree
    # can outlast on a loaded machine: it is heard as the program tells it,
    # from before the press on.
    sights = passing_sights.Sights(s.reader)
    notice = passing_sights.Notice("Hidden in all views", role="notification")
    sights.start(notice)
    row_menu(s, "Type", "Hide in all views")

    def hidden_everywhere():
        for view in views_of(run, meetings["uid"]):
            columns = json.loads(view["config"]).get("properties", [])
            if not any(c.get("uid") == kind["uid"] and c.get("visible") is False for c in columns):
                return False
        return True
    wait_for("Type hidden in every view", lambda: sights.look() or hidden_everywhere())
    sights.wait(notice, WAIT_S)
    if notice.text is None:
        raise RunFailed("no notification beginning 'Hidden in all views' showed")
    s.shot("properties-notice-hidden")

    attendees = properties_of(run, meetings["uid"])[0]
    row_menu(s, "Attendees", "Delete property")
    wait_for("Attendees deleted", lambda: live_names(run, meetings) == ["Date", "Type"])
    # At once, before anything else is looked up: the notice and its Undo
    # last five seconds, which a loaded machine's lookups can use up (the
    # notice's look is in the picture of the hidden property's notice; the
    # Undo found is the notice's own, as the deletion comes back by it).
    s.press_last("push button", "Undo")
    wait_for("Attendees back", lambda: live_names(run, meetings) == ["Attendees", "Date", "Type"])
    if run.sql(f"SELECT deleted_at FROM properties WHERE uid = {q(attendees['uid'])}")[0]["deleted_at"] is not None:
        raise RunFailed("the undone deletion left Attendees deleted")
    s.reader.find("push button", "Attendees")
    s.shot("properties-dialog-after-undo")
    s.press_last("push button", "Close")
    s.reader.gone("push button", "New property")


def step_inspector(s, run):
    """The inspector's Properties tab of the open collection lists its
    properties, and a row opens its property dialog."""
    s.press("page tab", "Properties", prefix=True)
    s.reader.find("push button", "Attendees")
    s.shot("inspector-properties")
    s.press("push button", "Type")
    s.reader.find("combo box", "Type")
    s.shot("inspector-property-dialog")
    s.press_last("push button", "Cancel")
    s.reader.gone("combo box", "Type")


def main():
    stop, program, theme = first_hour_run.themed_arguments(__doc__, TOOLS)
    if stop is not None:
        return stop
    display = test_display()
    failed = None
    try:
        with tempfile.TemporaryDirectory(prefix=f"vellumo-collections-{theme}-") as folder:
            home = Path(folder)
            shots = Path(os.environ.get("VELLUMO_SHOT_DIR") or home / "shots")
            shots.mkdir(parents=True, exist_ok=True)
            preset_theme(home, theme)
            run = Run(program, display, home)
            session = None
            try:
                session = Session(run, theme, shots)
                for name, step in STEPS:
                    step(session, run)
                    print(f"passed: {name}", flush=True)
                session.close()
                session = None
            except Exception as failure:  # noqa: BLE001 - any step that cannot go on fails the run
                failed = failure
                print(f"FAILED: {failure}", flush=True)
                if not isinstance(failure, (RunFailed, LookupError)):
                    traceback.print_exc()
                if session:
                    try:
                        session.shot("failed")
                    except RunFailed:
                        pass
                log = home / "program.log"
                if log.exists():
                    print(log.read_text(errors="replace")[-3000:])
            print(f"screenshots: {shots}")
    finally:
        for started in newcomer_run.STARTED:
            if started.process.poll() is None:
                started.kill()
        display.close()
        newcomer_run.remove_own_bus_folder()
    return 1 if failed else 0


STEPS = [("starters", step_starters), ("every type", step_every_type), ("retype", step_retype),
         ("panel", step_panel), ("inspector", step_inspector)]

if __name__ == "__main__":
    sys.exit(main())
