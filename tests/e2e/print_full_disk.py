#!/usr/bin/env python3
"""A long recipe printed to a PDF file on a disk with 16 KB free, in the real program under Xvfb and
openbox: Print goes straight to the print dialog, the file is written there, the message says that
the print failed for want of room (read through the accessibility bus), and no file is left on the
disk. The disk is a tmpfs mounted in a mount namespace of its own, where this script runs again.
Run inside a D-Bus session of its own (dbus-run-session). Usage: print_full_disk.py VORN NEWDB"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import Desktop, private_accessibility_bus, require_tools  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def outside():
    require_tools("print_full_disk", "Xvfb", "openbox", "xdotool", "unshare")
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("print_full_disk: no D-Bus session (run it through dbus-run-session)")
        sys.exit(77)
    try:
        runtime = private_accessibility_bus()  # passed on to the run within through the environment
        import pyatspi  # noqa: F401
    except ImportError:
        print("print_full_disk: python3-pyatspi is not installed (scripts/setup.sh --tests)")
        sys.exit(77)
    root = tempfile.mkdtemp(prefix="vorn-full-disk-")
    try:
        full = os.path.join(root, "full")
        os.mkdir(full)
        inside = subprocess.run(
            ["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o size=16k tmpfs "$1" || exit 77; shift; exec "$@"',
             "sh", full, sys.executable, os.path.abspath(__file__), VORN, NEWDB],
            env=dict(os.environ, VORN_FULL_DISK=full, VORN_WORK=root))
        if inside.returncode == 77:
            print("print_full_disk: this machine allows no tmpfs mount")
        sys.exit(inside.returncode)
    finally:
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def accessible_objects(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from accessible_objects(node.getChildAtIndex(i), depth + 1)


def message_text(seconds=30):
    """The text of vorn's message box, as a screen reader reads it."""
    import pyatspi
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name.lower() != "vorn":
                continue
            for node in accessible_objects(app):
                if node.getRole() == pyatspi.ROLE_LABEL and "printed" in node.name:
                    return node.name
        time.sleep(0.3)
    return ""


def within(full, root):
    database = os.path.join(root, "INVENTORY.MDB")
    subprocess.run([NEWDB, database], check=True, capture_output=True)
    method = "\r\n".join(f"Step {line:05}: stir the soup gently." for line in range(1, 40001))
    with sqlite3.connect(database) as db:
        db.execute('INSERT INTO recipes ("Recipe Name", Ingredients, Instructions) VALUES (?, ?, ?)',
                   ("Onion soup", "4 onions\r\n1 l broth", method))
    desktop = Desktop()
    try:
        # The print dialog proposes the document's name in the home folder: the full disk.
        env = dict(desktop.env, HOME=full, XDG_CONFIG_HOME=os.path.join(root, "config"), LANG="C.UTF-8",
                   LC_ALL="C.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES", 60)
        desktop.activate(recipes)
        desktop.keys("alt+p")
        dialog = desktop.wait_window("Print - Recipe", 60)
        desktop.activate(dialog)
        desktop.keys("Return")
        # The message, not the progress window of the same title that a slow print shows first.
        message = desktop.wait_message(120)
        desktop.activate(message)
        text = message_text()
        pdf = os.path.join(full, "Recipe.pdf")
        expected = f"The document could not be printed to {pdf}: No space left on device. Nothing was printed."
        assert text == expected, text
        desktop.keys("Return")
        desktop.wait_gone("Vorn")
        left = [name for name in os.listdir(full) if name.startswith("Recipe")]
        assert left == [], left
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
    finally:
        desktop.close()


if __name__ == "__main__":
    if "VORN_FULL_DISK" in os.environ:
        within(os.environ["VORN_FULL_DISK"], os.environ["VORN_WORK"])
    else:
        outside()
