#!/usr/bin/python3
"""Reads the drop-down lists of a program from the accessibility bus, as a screen reader meets
them.

  atspi_dropdowns.py read PID
      Prints one JSON list, one object per shown drop-down: its name, the names of the objects
      that label it, its text (null when it offers none), whether it is editable, and the names
      of the selected items of its list.
  atspi_dropdowns.py watch PID TEXT
      Prints "ready" once it listens, then waits for a drop-down of the program to tell that it
      now shows TEXT, and prints the text changes of drop-downs it heard as one JSON list.

Exits non-zero with a message when the bus or the program is not there, or nothing is heard,
in time.
"""
import json
import signal
import sys
import time

# Every call on the bus has its own limit; the whole run has one more.
DEADLINE = 60
signal.signal(signal.SIGALRM, lambda *_: sys.exit("atspi_dropdowns: no answer within %d s" % DEADLINE))
signal.alarm(DEADLINE)

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
    import pyatspi
except (ImportError, ValueError) as e:
    sys.exit("atspi_dropdowns: python3-pyatspi is missing: %s" % e)

Atspi.set_timeout(5000, 15000)

# Lists and tables are read through their drop-down only: their cells are many and say nothing here.
SKIPPED = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST}


def application(pid):
    """The program's application object, once it has shown up on the bus."""
    end = time.monotonic() + 30
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:
                pass
        time.sleep(0.2)
    try:
        names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
    except GLib.Error as e:
        names = ["(desktop unreadable: %s)" % e.message]
    sys.exit("atspi_dropdowns: process %d is not on the accessibility bus; there: %s" % (pid, names))


def labels(obj):
    found = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            target = relation.getTarget(i)
            if target is not None:
                found.append(target.name)
    return found


def text(obj):
    if "Text" not in pyatspi.listInterfaces(obj):
        return None
    t = obj.queryText()
    return t.getText(0, t.characterCount)


def selected(obj):
    items = []
    for child in obj:
        if child is None or child.getRole() != pyatspi.ROLE_LIST:
            continue
        for item in child:
            if item is not None and item.getState().contains(pyatspi.STATE_SELECTED):
                items.append(item.name)
    return items


def dropdown(obj):
    return {
        "name": obj.name,
        "labelledBy": labels(obj),
        "text": text(obj),
        "editable": obj.getState().contains(pyatspi.STATE_EDITABLE),
        "selected": selected(obj),
    }


def walk(obj, found, depth=0):
    if obj is None or depth > 40:
        return
    role = obj.getRole()
    if role == pyatspi.ROLE_COMBO_BOX:
        if obj.getState().contains(pyatspi.STATE_SHOWING):
            found.append(dropdown(obj))
        return
    if role in SKIPPED:
        return
    if depth > 0 and not obj.getState().contains(pyatspi.STATE_SHOWING):
        return
    for child in obj:
        walk(child, found, depth + 1)


def read(pid):
    found = []
    for window in application(pid):
        walk(window, found)
    print(json.dumps(found, ensure_ascii=False))
    return 0


def watch(pid, shown):
    application(pid)
    heard = []

    def changed(event):
        try:
            source = event.source
            if source.get_process_id() != pid or source.getRole() != pyatspi.ROLE_COMBO_BOX:
                return
            heard.append({"type": event.type, "name": source.name, "text": event.any_data})
        except GLib.Error:
            return
        if event.type.endswith(":insert") and event.any_data == shown:
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    print("ready", flush=True)
    # The main loop runs no signal handler: it ends itself in time.
    GLib.timeout_add_seconds(DEADLINE - 10, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    print(json.dumps(heard, ensure_ascii=False))
    if not any(h["type"].endswith(":insert") and h["text"] == shown for h in heard):
        sys.exit("atspi_dropdowns: no drop-down told it shows %r" % shown)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        return read(int(sys.argv[2]))
    if len(sys.argv) == 4 and sys.argv[1] == "watch":
        return watch(int(sys.argv[2]), sys.argv[3])
    sys.exit(__doc__)


sys.exit(main())
