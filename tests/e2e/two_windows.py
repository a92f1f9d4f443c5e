#!/usr/bin/env python3
"""Two Vorn processes on one file show the same recipe. The second types new Ingredients; meanwhile
the first saves its own. The second's save is asked about (a message), keeps theirs and then adds its
own to them; nothing saved is lost. The first, which typed meanwhile, then writes over the second's
change when asked. Each types before the other saves: on a server book a window where nothing waits
to be saved shows the other's change by itself. Runs on a virtual X display (Xvfb, openbox) driven with xdotool; the message's text (both
values) is checked by tst_conflictwindows. With a folder, screenshots of the two messages go there.
On a file, or with VORN_E2E_BOOK=server on a book on the run's PostgreSQL server.
Usage: two_windows.py VORN NEWDB [SCREENSHOT_FOLDER]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import session, wait_until, wait_until_or_none  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None


def ingredients(book):
    return run(book, 'SELECT "Ingredients" FROM recipes')[0][0]


def window_of(desktop, title, process):
    return wait_until(lambda: desktop.find(title, pid=process.pid), 60,
                      f"no window {title!r}\n" + desktop.report())[0]


def open_recipe_window(desktop, root, env, database):
    """A Vorn process of its own, its Recipe window open, the focus in the Ingredients box. The file
    is the working folder's, found without a name; a server book is named."""
    process = desktop.start([VORN, database] if on_server() else [VORN], cwd=root, env=env)
    main = window_of(desktop, "Vorn 1.0", process)  # the start-up screen hands over by itself
    desktop.activate(main)
    desktop.keys("alt+r", "e")
    recipes = window_of(desktop, "RECIPES", process)
    desktop.activate(recipes)
    desktop.keys("Tab", "Tab", "Tab")  # from the name through date and time
    return process, main, recipes


def add(desktop, window, text):
    desktop.activate(window)
    desktop.keys("ctrl+End")
    desktop.xdotool("type", "--delay", "40", text)


def update(desktop, window):
    desktop.activate(window)
    desktop.keys("alt+u")


def add_and_update(desktop, window, text):
    add(desktop, window, text)
    update(desktop, window)


def conflict_message(desktop, database, unchanged, shot):
    """The message the save shows; None and what was stored when the save wrote without asking."""
    def shown():
        boxes = [window for window in desktop.find("Vorn") if desktop.role(window) == "message"]
        return boxes or (ingredients(database) != unchanged and ["written"])

    found = wait_until(shown, 60, "the save neither asked nor wrote\n" + desktop.report())[0]
    if found == "written":
        return None, ingredients(database)
    if SHOTS:
        desktop.screenshot(os.path.join(SHOTS, shot))
    return found, None


def answer(desktop, box, key):
    desktop.activate(box)
    desktop.keys(key)
    wait_until(lambda: box not in desktop.find("Vorn"), 60, f"the message did not close on {key}")


def main():
    with session("two_windows", *book_tools()) as desktop:
        root = desktop.folder
        database = new_book("two_windows", NEWDB, root)
        run(database, "INSERT INTO recipes VALUES ('Soup', '31.12.2026', '', 'water', 'boil')")
        env = desktop.environment(os.environ.get("VORN_E2E_LANG", "C.UTF-8"), HOME=root)
        first, first_main, first_recipes = open_recipe_window(desktop, root, env, database)
        second, second_main, second_recipes = open_recipe_window(desktop, root, env, database)

        add(desktop, second_recipes, ", pepper")
        add_and_update(desktop, first_recipes, ", salt")
        wait_until(lambda: ingredients(database) == "water, salt", 60, "the first save was not written")

        update(desktop, second_recipes)
        box, written = conflict_message(desktop, database, "water, salt", "keep-theirs.png")
        assert box, f"the second save wrote over the first one's without a word: {written!r}"
        assert ingredients(database) == "water, salt"  # nothing written while the user decides
        answer(desktop, box, "alt+k")  # Keep theirs: the window shows "water, salt"
        assert ingredients(database) == "water, salt"
        add(desktop, first_recipes, ", lemon")
        add_and_update(desktop, second_recipes, ", pepper")
        wait_until(lambda: ingredients(database) == "water, salt, pepper", 60,
                   f"the second window did not show theirs: {ingredients(database)!r}")

        # The first window still shows "water, salt" and what was typed: its change is checked
        # against that.
        update(desktop, first_recipes)
        box, written = conflict_message(desktop, database, "water, salt, pepper", "write-over.png")
        assert box, f"the first window wrote over the second one's without a word: {written!r}"
        answer(desktop, box, "alt+w")  # Write over
        wait_until(lambda: ingredients(database) == "water, salt, lemon", 60,
                   f"write over did not save: {ingredients(database)!r}")
        assert wait_until_or_none(lambda: [w for w in desktop.find("Vorn") if desktop.role(w) == "message"],
                                  1) is None, "a second message after the choice\n" + desktop.report()

        for process, main_window, recipes in ((first, first_main, first_recipes),
                                              (second, second_main, second_recipes)):
            desktop.activate(recipes)
            desktop.keys("alt+c")
            wait_until(lambda: recipes not in desktop.find("RECIPES", pid=process.pid), 60,
                       "the Recipe window did not close\n" + desktop.report())
            desktop.exit_vorn(process, main_window)
        assert ingredients(database) == "water, salt, lemon"
        print("two_windows: ok, on a " + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    main()
