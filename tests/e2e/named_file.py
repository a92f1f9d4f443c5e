#!/usr/bin/env python3
"""vorn FILE: the real program, started in one folder with a database file of another folder
named on its command line, works on that file: a recipe typed into the Recipe window lands in it,
and the working folder's own INVENTORY.MDB is left alone. A named file that is missing is
reported, and neither it nor anything beside it is created. Runs on a virtual X display (Xvfb,
openbox) driven with xdotool."""
import os
import sqlite3
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]


def recipe_names(path):
    db = sqlite3.connect(f"file:{urllib.parse.quote(path)}?mode=ro", uri=True)
    try:
        return [row[0] for row in db.execute('SELECT "Recipe Name" FROM recipes ORDER BY rowid')]
    finally:
        db.close()


def open_recipes(desktop, arguments, folder):
    vorn, main = desktop.start_vorn([VORN, *arguments], cwd=folder)
    desktop.activate(main)
    desktop.keys("alt+r", "e")
    return vorn, main


def named_file_is_written(desktop, root):
    work = os.path.join(root, "work")
    other = os.path.join(root, "Other place #2")
    os.makedirs(work)
    os.makedirs(other)
    home_file = os.path.join(work, "INVENTORY.MDB")
    named = os.path.join(other, "kitchen 2026.db")
    for path in (home_file, named):
        subprocess.run([NEWDB, path], check=True, capture_output=True)

    vorn, main = open_recipes(desktop, [os.path.relpath(named, work)], work)
    window = desktop.wait_window("RECIPES")
    desktop.activate(window)
    desktop.xdotool("type", "--delay", "40", "Pea soup")
    desktop.keys("alt+F4")  # what was typed over the empty table becomes its first record
    desktop.wait_gone("RECIPES")
    assert not desktop.find("Vorn"), "a message box came up"
    desktop.exit_vorn(vorn, main)
    assert recipe_names(named) == ["Pea soup"], recipe_names(named)
    assert recipe_names(home_file) == [], "the working folder's file was written"


def missing_named_file_is_reported(desktop, root):
    """The message's words are checked by tst_badfiles; here the real program shows it."""
    work = os.path.join(root, "work")
    os.makedirs(work, exist_ok=True)
    other = os.path.join(root, "Elsewhere")
    os.makedirs(other)
    missing = os.path.join(other, "missing.db")

    vorn, _ = open_recipes(desktop, [missing], work)
    desktop.answer_message("Return")
    assert vorn.poll() is None, "vorn ended"
    desktop.end_programs()  # what vorn leaves behind at its end counts too
    assert not os.path.exists(missing), "the missing file was created"
    assert os.listdir(other) == [], os.listdir(other)
    assert os.listdir(work) == [], os.listdir(work)


def main():
    for case in (named_file_is_written, missing_named_file_is_reported):
        with session("named_file") as desktop:
            case(desktop, desktop.folder)
    print("named_file: 2 passed, 0 failed")


if __name__ == "__main__":
    main()
