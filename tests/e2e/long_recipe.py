#!/usr/bin/env python3
"""A recipe whose Instructions are one line of 50 MB, in the real program under Xvfb and openbox:
the Recipe window opens on it, its box shows the beginning read-only, Open whole shows the text a
page at a time and Copy all puts all of it on the clipboard (read back with xclip); Update after
changing the name leaves the instructions as they were, byte for byte.
Usage: long_recipe.py VORN NEWDB [SCREENSHOT_FOLDER]"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import Desktop, require_tools  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
LENGTH = 50_000_000


def clipboard(desktop):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                          capture_output=True).stdout


def wait_clipboard(desktop, check):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        text = clipboard(desktop)
        if check(text):
            return text
        time.sleep(0.3)
    return clipboard(desktop)


def shot(desktop, name):
    if SHOTS:
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name)], env=desktop.env, check=True)


def main():
    require_tools("long_recipe", "Xvfb", "openbox", "xdotool", "xclip")
    root = tempfile.mkdtemp(prefix="vorn-long-")
    desktop = None
    try:
        database = os.path.join(root, "INVENTORY.MDB")
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        with sqlite3.connect(database) as db:
            db.execute("INSERT INTO recipes VALUES ('Long one', '22/12/2026', '', 'flour', "
                       "'Begin ' || printf('%.*c', ?, 'x') || ' end')", (LENGTH,))
            db.execute("CREATE TABLE kept AS SELECT Instructions FROM recipes")
        desktop = Desktop()
        lang = os.environ.get("VORN_E2E_LANG", "C.UTF-8")
        env = dict(desktop.env, HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"), LANG=lang, LC_ALL=lang)
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES", seconds=20)
        desktop.activate(recipes)
        shot(desktop, "recipe-window.png")
        # The box of the instructions: Tab from the name through date, time and ingredients.
        desktop.keys("Tab", "Tab", "Tab", "Tab", "ctrl+a", "ctrl+c")
        shown = wait_clipboard(desktop, lambda text: text.startswith(b"Begin "))
        assert shown.startswith(b"Begin xxx") and 9_000 < len(shown) <= 10_000, shown[:40]
        desktop.keys("alt+o")
        whole = desktop.wait_window("Instructions: the whole text")
        desktop.activate(whole)
        shot(desktop, "whole-text.png")
        desktop.keys("alt+l")
        desktop.keys("alt+o")
        copied = wait_clipboard(desktop, lambda text: len(text) > LENGTH)
        assert len(copied) == LENGTH + 10 and copied.endswith(b"x end"), len(copied)
        desktop.keys("Escape")
        desktop.wait_gone("Instructions: the whole text")
        desktop.activate(recipes)
        # Back to the name, a change there, Update.
        desktop.keys("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "End", "space", "2", "alt+u")
        deadline = time.monotonic() + 10
        with sqlite3.connect(database) as db:
            while time.monotonic() < deadline:
                name, same = db.execute('SELECT "Recipe Name", Instructions IS (SELECT Instructions FROM kept) '
                                        "FROM recipes").fetchone()
                if name == "Long one 2":
                    break
                time.sleep(0.2)
        assert name == "Long one 2" and same == 1, (name, same)
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
        print("long_recipe: ok")
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
