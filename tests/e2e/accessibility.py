#!/usr/bin/env python3
"""What a screen reader gets: the real program on a virtual X display (Xvfb, openbox) with Qt's
accessibility bridge on, read through the accessibility bus (AT-SPI, python3-pyatspi). Labels
that show a value (the main window's date and clock) expose that value as their name, and say
what it is in their description. Run inside a D-Bus session of its own (dbus-run-session)."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import accessible_objects, session, wait_until_or_none  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]


def vorn_labels(pyatspi):
    """(name, description) of every label of the running vorn's main window, or None while the
    window has not reached the accessibility bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name.lower() != "vorn":
            continue
        objects = list(accessible_objects(app))
        if not any(o.name == "Vorn 1.0" for o in objects):
            continue
        labels = [(o.name, o.description) for o in objects if o.getRole() == pyatspi.ROLE_LABEL]
        if labels:
            return labels
    return None


def described(labels, what):
    return [name for name, description in labels if description == what]


def settled_labels(pyatspi, seconds=120):
    """The labels once the date and the time have both been described: the bus hands the tree
    over in pieces, and a loaded machine may show it half built for a while."""
    read = [None]

    def settled():
        try:
            read[0] = vorn_labels(pyatspi)
        except Exception:  # an object gone while it was read (GLib.GError and the like): read again
            read[0] = None
        return read[0] and all(described(read[0], what) for what in ("Date", "Time"))

    wait_until_or_none(settled, seconds)
    if read[0] is None:
        raise AssertionError("vorn's main window did not reach the accessibility bus")
    return read[0]


def main():
    with session("accessibility", accessibility=True) as desktop:
        import pyatspi
        subprocess.run([NEWDB, os.path.join(desktop.folder, "INVENTORY.MDB")], check=True, capture_output=True)
        # The bus is started on demand: it runs before the program looks for it.
        pyatspi.Registry.getDesktop(0)
        desktop.start_vorn([VORN], cwd=desktop.folder, env=desktop.environment(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        labels = settled_labels(pyatspi)
        for what in ("Date", "Time"):
            shown = described(labels, what)
            assert len(shown) == 1, f"one label described as {what}: {labels}"
            assert re.search(r"\d", shown[0]) and shown[0] != what, f"the {what} label hides its value: {shown}"
        assert not [name for name, _ in labels if name in ("Date", "Time")], f"a value hidden by a name: {labels}"
        print(f"accessibility: date {shown[0]!r} and the clock read as values; 1 passed, 0 failed")


if __name__ == "__main__":
    main()
