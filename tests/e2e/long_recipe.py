#!/usr/bin/env python3
"""A recipe whose Instructions are one line of 50 MB, in the real program under Xvfb and openbox:
the Recipe window opens on it, its box shows the beginning read-only, Open whole shows the text a
page at a time and Copy all puts all of it on the clipboard (read back with xclip); Update after
changing the name leaves the instructions as they were, byte for byte. On a file, or with
VORN_E2E_BOOK=server on a book on the run's PostgreSQL server.
Usage: long_recipe.py VORN NEWDB [SCREENSHOT_FOLDER]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import session, wait_until  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
LENGTH = 50_000_000


def shot(desktop, name):
    if SHOTS:
        desktop.screenshot(os.path.join(SHOTS, name))


def main():
    with session("long_recipe", "xclip", *book_tools()) as desktop:
        root = desktop.folder
        database = new_book("long_recipe", NEWDB, root)
        # The text made where it is stored: SQLite has printf, PostgreSQL repeat.
        xs = "repeat('x', CAST(? AS integer))" if on_server() else "printf('%.*c', ?, 'x')"
        run(database, f"INSERT INTO recipes VALUES ('Long one', '22/12/2026', '', 'flour', 'Begin ' || {xs} || ' end')",
            [(LENGTH,)])
        run(database, 'CREATE TABLE kept AS SELECT "Instructions" FROM recipes')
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
        same_as = "IS NOT DISTINCT FROM" if on_server() else "IS"

        def updated():
            row = run(database, f'SELECT "Recipe Name", "Instructions" {same_as} (SELECT "Instructions" FROM kept) '
                      "FROM recipes")[0]
            return row if row[0] == "Long one 2" else None

        name, same = wait_until(updated, 60, "Update did not store the name")
        assert same in (1, "t"), (name, same)
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
        print("long_recipe: ok, on a " + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    main()
