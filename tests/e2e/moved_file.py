#!/usr/bin/env python3
"""The database file replaced while the Recipe window has it open: another program moves a file of
its own over INVENTORY.MDB. The real program says so at Add and at Update, keeps what was typed,
lets the window be closed when the user chooses to lose the change, and ends with the other file
as it was and no -wal or -shm of the file it had open left at the path. Runs on a virtual X
display (Xvfb, openbox) driven with xdotool."""
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]


def make_database(path, recipe):
    subprocess.run([NEWDB, path], check=True, capture_output=True)
    db = sqlite3.connect(path)
    db.execute('INSERT INTO recipes ("Recipe Name") VALUES (?)', (recipe,))
    db.commit()
    db.close()


def recipe_names(path):
    db = sqlite3.connect(path)
    try:
        return [row[0] for row in db.execute('SELECT "Recipe Name" FROM recipes ORDER BY rowid')]
    finally:
        db.close()


def main():
    with session("moved_file") as desktop:
        root = desktop.folder
        path = os.path.join(root, "INVENTORY.MDB")
        other = os.path.join(root, "kept elsewhere.MDB")
        make_database(path, "Lentil stew")
        make_database(other, "Borscht")

        vorn, main = desktop.start_vorn([VORN], cwd=root, env=desktop.environment("C"))
        desktop.activate(main)
        desktop.keys("alt+r", "e")
        window = desktop.wait_window("RECIPES")
        desktop.activate(window)
        os.rename(other, path)  # as `mv` does

        desktop.keys("alt+a")  # Add stores an empty recipe at once
        desktop.answer_message("Return")
        desktop.activate(window)
        desktop.xdotool("type", "--delay", "40", "Goulash")
        desktop.keys("alt+u")
        desktop.answer_message("Return")
        desktop.activate(window)
        desktop.keys("alt+c")  # asks whether to lose the change; Yes closes
        desktop.answer_message("alt+y")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main)
        leftovers = [name for name in os.listdir(root) if name.endswith(("-wal", "-shm"))]
        assert leftovers == [], leftovers
        assert recipe_names(path) == ["Borscht"], recipe_names(path)
    print("moved_file: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
