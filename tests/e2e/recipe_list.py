#!/usr/bin/env python3
"""The recipe list in the real program under Xvfb and openbox, from the keyboard: its Cost column
shows what each recipe costs, Alt+I and a text filter the list, Alt+A ("Show all") shows every recipe
again. What the grid shows is read back by copying its current cell (Ctrl+C) and reading the
clipboard with xclip. On a file, or with VORN_E2E_BOOK=server on a book on the run's PostgreSQL
server. Usage: recipe_list.py VORN NEWDB"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
RECIPES = [("Rhubarb crumble", "600 g rhubarb\r\nSugar 150 g\r\n2 eggs\r\nA pinch of cinnamon"),
           ("Omelette", "3 eggs\r\nSalt"),
           ("Lemonade", "1 l water\r\n100 g sugar")]


def main():
    with session("recipe_list", "xclip", *book_tools()) as desktop:
        root = desktop.folder
        database = new_book("recipe_list", NEWDB, root)
        run(database, 'INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") '
            "VALUES (?, ?, ?)",
            [("Rhubarb", "3.20", "2026-06-01"), ("Sugar", "1.10", "2026-06-01"), ("Egg", "0.35", "2026-06-01")])
        run(database, 'INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?)', RECIPES)
        env = desktop.environment("C.UTF-8", HOME=root)
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES")
        desktop.activate(recipes)
        desktop.keys("alt+l")
        listed = desktop.wait_window("List of all recipes")
        desktop.activate(listed)

        # End goes to the row's last column, the cost.
        desktop.keys("ctrl+Home", "End")
        cost = desktop.copy_current()
        assert cost == "2.785 (1 left out)", f"the crumble's cost reads {cost!r}"
        desktop.keys("Down")
        cost = desktop.copy_current()
        assert cost == "1.05 (1 left out)", f"the omelette's cost reads {cost!r}"

        desktop.keys("alt+i")
        desktop.xdotool("type", "--delay", "60", "sugar")
        desktop.keys("Return", "Tab", "Tab")  # past Show all, into the grid
        desktop.keys("ctrl+End", "Home")
        last = desktop.copy_current()
        assert last == "Lemonade", f"filtered by sugar, the last recipe is {last!r}"
        desktop.keys("ctrl+Home")
        first = desktop.copy_current()
        assert first == "Rhubarb crumble", f"filtered by sugar, the first recipe is {first!r}"

        desktop.keys("alt+a")
        desktop.keys("ctrl+End", "Home")
        last = desktop.copy_current()
        assert last == "Lemonade", f"shown all, the last recipe is {last!r}"
        desktop.keys("Up")
        middle = desktop.copy_current()
        assert middle == "Omelette", f"shown all, the omelette is not back: {middle!r}"
        if os.environ.get("RECIPE_LIST_SHOT"):
            desktop.screenshot(os.environ["RECIPE_LIST_SHOT"])

        desktop.keys("alt+c")
        desktop.wait_gone("List of all recipes")
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
        print("recipe_list: the Cost column, a filter and Alt+A read back through the clipboard, on a "
              + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    main()
