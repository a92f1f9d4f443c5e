#!/usr/bin/env python3
"""Backups in the real program under Xvfb and openbox, from the keyboard: the first start of the
day takes the daily snapshot and a second start does not; File > Backups... lists it; Back up now
adds a manual one; another program deletes rows; Restore of the manual one, confirmed, brings
them back and keeps a "before restore" copy. Usage: backups.py VORN NEWDB"""
import glob
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session, wait_until  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def snapshots(folder, kind):
    return sorted(glob.glob(os.path.join(glob.escape(folder), f"* {kind}.MDB")))


def recipes(path):
    with sqlite3.connect(path) as db:
        return [row[0] for row in db.execute('SELECT "Recipe Name" FROM recipes ORDER BY rowid')]


def main():
    with session("backups") as desktop:
        root = desktop.folder
        database = os.path.join(root, "data", "INVENTORY.MDB")
        os.mkdir(os.path.dirname(database))
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        with sqlite3.connect(database) as db:
            db.executemany('INSERT INTO recipes ("Recipe Name") VALUES (?)', [("Gratin",), ("Clafoutis",)])
        folder = database + ".backups"
        env = desktop.environment("C.UTF-8", HOME=root)

        def start():
            return desktop.start_vorn([VORN, database], env=env, cwd=root)

        vorn, main_window = start()
        assert len(snapshots(folder, "daily")) == 1, os.listdir(root)
        desktop.activate(main_window)
        desktop.keys("alt+f", "u")
        backups = desktop.wait_window("Backups")
        desktop.activate(backups)
        desktop.keys("alt+b")
        wait_until(lambda: snapshots(folder, "manual"), 60, "no manual backup")
        assert len(snapshots(folder, "manual")) == 1, os.listdir(folder)

        # Another program deletes a row; the manual copy, selected at the top, brings it back.
        with sqlite3.connect(database) as db:
            db.execute("DELETE FROM recipes WHERE \"Recipe Name\" = 'Gratin'")
        assert recipes(database) == ["Clafoutis"]
        desktop.activate(backups)
        desktop.keys("alt+r")
        desktop.answer_message("alt+y")  # the question
        desktop.answer_message("Return")  # the report, once the restore is done
        assert recipes(database) == ["Gratin", "Clafoutis"], recipes(database)
        assert len(snapshots(folder, "before restore")) == 1, os.listdir(folder)
        with sqlite3.connect(snapshots(folder, "before restore")[0]) as db:
            assert [r[0] for r in db.execute('SELECT "Recipe Name" FROM recipes')] == ["Clafoutis"]

        desktop.activate(backups)
        desktop.keys("Escape")
        desktop.wait_gone("Backups")
        desktop.exit_vorn(vorn, main_window)

        # A second start the same day takes no second daily snapshot.
        vorn, main_window = start()
        assert len(snapshots(folder, "daily")) == 1, os.listdir(folder)
        desktop.exit_vorn(vorn, main_window)
        print("backups: the daily snapshot, Back up now and Restore work from the keyboard")


if __name__ == "__main__":
    main()
