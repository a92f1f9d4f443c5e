#!/usr/bin/env python3
"""Backups in the real program under Xvfb and openbox, from the keyboard: the first start of the
day takes the daily snapshot and a second start does not; File > Backups... lists it; Back up now
adds a manual one; another program deletes rows; Restore of the manual one, confirmed, brings
them back and keeps a "before restore" copy. On a file, whose copies are kept beside it, or with
VORN_E2E_BOOK=server on a book on the run's PostgreSQL server, whose copies are Vorn files in the
user's data folder.
Usage: backups.py VORN NEWDB"""
import glob
import os
import sqlite3
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, key_column, new_book, on_server, run  # noqa: E402
from xdesktop import session, wait_until  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def snapshots(folder, kind):
    return sorted(glob.glob(os.path.join(glob.escape(folder), f"* {kind}.MDB")))


def recipes(book):
    return [row[0] for row in run(book, f'SELECT "Recipe Name" FROM recipes ORDER BY {key_column(book)}')]


def recipes_in_copy(path):
    with sqlite3.connect(path) as db:
        return [row[0] for row in db.execute('SELECT "Recipe Name" FROM recipes ORDER BY rowid')]


def backup_folder(book, data_home):
    """Where the book's copies go: beside a file; for a server book the one folder under
    server-backups in the user's data folder, once the first copy made it."""
    if not on_server():
        return book + ".backups"
    found = glob.glob(os.path.join(glob.escape(data_home), "*", "server-backups", "*"))
    assert len(found) == 1, found
    return found[0]


def main():
    with session("backups", *book_tools()) as desktop:
        root = desktop.folder
        os.mkdir(os.path.join(root, "data"))
        database = new_book("backups", NEWDB, os.path.join(root, "data"))
        run(database, 'INSERT INTO recipes ("Recipe Name") VALUES (?)', [("Gratin",), ("Clafoutis",)])
        data_home = os.path.join(root, "data home")
        env = desktop.environment("C.UTF-8", HOME=root, XDG_DATA_HOME=data_home)

        def start():
            return desktop.start_vorn([VORN, database], env=env, cwd=root)

        vorn, main_window = start()
        folder = backup_folder(database, data_home)
        assert len(snapshots(folder, "daily")) == 1, os.listdir(folder)
        assert recipes_in_copy(snapshots(folder, "daily")[0]) == ["Gratin", "Clafoutis"]
        desktop.activate(main_window)
        desktop.keys("alt+f", "u")
        backups = desktop.wait_window("Backups")
        desktop.activate(backups)
        desktop.keys("alt+b")
        wait_until(lambda: snapshots(folder, "manual"), 60, "no manual backup")
        assert len(snapshots(folder, "manual")) == 1, os.listdir(folder)

        # Another program deletes a row; the manual copy, selected at the top, brings it back.
        run(database, "DELETE FROM recipes WHERE \"Recipe Name\" = 'Gratin'")
        assert recipes(database) == ["Clafoutis"]
        assert recipes_in_copy(snapshots(folder, "manual")[0]) == ["Gratin", "Clafoutis"]
        desktop.activate(backups)
        desktop.keys("alt+r")
        desktop.answer_message("alt+y")  # the question
        desktop.answer_message("Return")  # the report, once the restore is done
        assert recipes(database) == ["Gratin", "Clafoutis"], recipes(database)
        assert len(snapshots(folder, "before restore")) == 1, os.listdir(folder)
        assert recipes_in_copy(snapshots(folder, "before restore")[0]) == ["Clafoutis"]
        desktop.activate(backups)
        desktop.keys("Escape")
        desktop.wait_gone("Backups")
        desktop.exit_vorn(vorn, main_window)

        # A second start the same day takes no second daily snapshot.
        vorn, main_window = start()
        assert len(snapshots(folder, "daily")) == 1, os.listdir(folder)
        desktop.exit_vorn(vorn, main_window)
        print("backups: the daily snapshot, Back up now and Restore work from the keyboard, on a "
              + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    main()
