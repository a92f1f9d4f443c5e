#!/usr/bin/env python3
"""A recipe whose Instructions are one line of 50 MB, in the real program under Xvfb and openbox:
the Recipe window opens on it, its box shows the beginning read-only, Open whole shows the text a
page at a time and Copy all puts all of it on the clipboard (read back with xclip); Update after
changing the name leaves the instructions as they were, byte for byte.
Usage: long_recipe.py VORN NEWDB [SCREENSHOT_FOLDER]"""
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session, wait_until  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
LENGTH = 50_000_000


def shot(desktop, name):
    if SHOTS:
        desktop.screenshot(os.path.join(SHOTS, name))


def main():
    with session("long_recipe", "xclip") as desktop:
        root = desktop.folder
        database = os.path.join(root, "INVENTORY.MDB")
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        with sqlite3.connect(database) as db:
            db.execute("INSERT INTO recipes VALUES ('Long one', '22/12/2026', '', 'flour', "
                       "'Begin ' || printf('%.*c', ?, 'x') || ' end')", (LENGTH,))
            db.execute("CREATE TABLE kept AS SELECT Instructions FROM recipes")
        env = desktop.environment(os.environ.get("VORN_E2E_LANG", "C.UTF-8"), HOME=root)
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES", seconds=20)
        desktop.activate(recipes)
        shot(desktop, "recipe-window.png")
        # The box of the instructions: Tab from the name through date, time and ingredients.
        desktop.keys("Tab", "Tab", "Tab", "Tab")
        shown = desktop.copy("ctrl+a", "ctrl+c", binary=True)
        assert shown.startswith(b"Begin xxx") and 9_000 < len(shown) <= 10_000, shown[:40]
        desktop.keys("alt+o")
        whole = desktop.wait_window("Instructions: the whole text")
        desktop.activate(whole)
        shot(desktop, "whole-text.png")
        desktop.keys("alt+l")
        copied = desktop.copy("alt+o", seconds=120, binary=True)
        assert len(copied) == LENGTH + 10 and copied.endswith(b"x end"), len(copied)
        desktop.keys("Escape")
        desktop.wait_gone("Instructions: the whole text")
        desktop.activate(recipes)
        # Back to the name, a change there, Update.
        desktop.keys("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "End", "space", "2", "alt+u")
        with sqlite3.connect(database) as db:
            def updated():
                row = db.execute('SELECT "Recipe Name", Instructions IS (SELECT Instructions FROM kept) '
                                 "FROM recipes").fetchone()
                return row if row[0] == "Long one 2" else None

            name, same = wait_until(updated, 60, "Update did not store the name")
        assert same == 1, (name, same)
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
        print("long_recipe: ok")


if __name__ == "__main__":
    main()
