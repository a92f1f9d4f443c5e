#!/usr/bin/env python3
"""A long recipe printed to a PDF file on a disk with 16 KB free, in the real program under Xvfb and
openbox: Print goes straight to the print dialog, the file is written there, the message says that
the print failed for want of room (read through the accessibility bus), and no file is left on the
disk. The disk is a tmpfs mounted in a mount namespace of its own, where this script runs again.
Run inside a D-Bus session of its own (dbus-run-session). Usage: print_full_disk.py VORN NEWDB"""
import os
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import accessible_objects, require_tools, session, wait_until_or_none  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def outside():
    """Runs this script again in a mount namespace of its own, where a 16 KB tmpfs is the full disk."""
    require_tools("print_full_disk", "unshare")
    with tempfile.TemporaryDirectory(prefix="vorn-full-disk-") as full:
        inside = subprocess.run(
            ["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o size=16k tmpfs "$1" || '
             '{ echo "print_full_disk: this machine allows no tmpfs mount"; exit 77; }; shift; exec "$@"',
             "sh", full, sys.executable, os.path.abspath(__file__), VORN, NEWDB],
            env=dict(os.environ, VORN_FULL_DISK=full))
    sys.exit(inside.returncode)


def message_text(seconds=30):
    """The text of vorn's message box, as a screen reader reads it."""
    import pyatspi

    def printed():
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name.lower() != "vorn":
                continue
            for node in accessible_objects(app):
                if node.getRole() == pyatspi.ROLE_LABEL and "printed" in node.name:
                    return node.name
        return None

    return wait_until_or_none(printed, seconds) or ""


def within(full):
    with session("print_full_disk", accessibility=True) as desktop:
        root = desktop.folder
        database = os.path.join(root, "INVENTORY.MDB")
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        method = "\r\n".join(f"Step {line:05}: stir the soup gently." for line in range(1, 40001))
        with sqlite3.connect(database) as db:
            db.execute('INSERT INTO recipes ("Recipe Name", Ingredients, Instructions) VALUES (?, ?, ?)',
                       ("Onion soup", "4 onions\r\n1 l broth", method))
        # The print dialog proposes the document's name in the home folder: the full disk.
        env = desktop.environment("C.UTF-8", HOME=full, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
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


if __name__ == "__main__":
    if "VORN_FULL_DISK" in os.environ:
        within(os.environ["VORN_FULL_DISK"])
    else:
        outside()
