#!/usr/bin/env python3
"""Recipe costing in the real program under Xvfb and openbox, from the keyboard: Recipes from the
menu, Ctrl+K opens the cost window over the recipe shown, Copy puts its lines and total on the
clipboard, read back with xclip. On a file, or with VORN_E2E_BOOK=server on a book on the run's
PostgreSQL server, the same figures. Usage: recipe_cost.py VORN NEWDB"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def cost_of_the_recipe():
    with session("recipe_cost", "xclip", *book_tools()) as desktop:
        root = desktop.folder
        database = new_book("recipe_cost", NEWDB, root)
        run(database, 'INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") '
            "VALUES (?, ?, ?)",
            [("Rhubarb", "4.40", "2026-05-02"), ("Rhubarb", "3.20", "2026-06-01"),
             ("Sugar", "1.10", "2026-06-01"), ("Egg", "0.35", "2026-06-01")])
        run(database, 'INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?)',
            [("Rhubarb crumble", "600 g rhubarb\r\nSugar 150 g\r\n2 eggs\r\nA pinch of cinnamon")])
        env = desktop.environment("C.UTF-8", HOME=root)
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES")
        desktop.activate(recipes)
        desktop.keys("ctrl+k")
        cost = desktop.wait_window("Cost of the recipe")
        desktop.activate(cost)
        lines = desktop.copy("alt+y").splitlines()
        assert lines[0] == "Cost of Rhubarb crumble", lines
        assert lines[2].split("\t") == ["600 g rhubarb", "600", "g", "Rhubarb", "3.20", "kg (assumed)",
                                         "1.92"], lines
        # 1.92 + 0.165 + 0.7, the cinnamon left out
        assert lines[-1] == "Total: 2.785 (1 line left out)", lines
        desktop.keys("Escape")
        desktop.wait_gone("Cost of the recipe")
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
    print("recipe_cost: Ctrl+K shows the recipe's cost, read back through the clipboard, on a "
          + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    cost_of_the_recipe()
