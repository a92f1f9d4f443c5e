#!/usr/bin/env python3
"""Recipe costing in the real program under Xvfb and openbox, from the keyboard: Recipes from the
menu, Ctrl+K opens the cost window over the recipe shown, Copy puts its lines and total on the
clipboard, read back with xclip. On a file, then on a book on the run's PostgreSQL server, the same
figures. Usage: recipe_cost.py VORN NEWDB"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import file_book, run, server_book, server_folder  # noqa: E402
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def cost_of_the_recipe(server):
    with session("recipe_cost", "xclip", *(["psql"] if server else [])) as desktop:
        root = desktop.folder
        database = (server_book(NEWDB, server, f"e2e_recipe_cost_{os.getpid()}") if server
                    else file_book(NEWDB, root))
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
          + ("server book" if server else "file"))


def main():
    cost_of_the_recipe(None)
    server = server_folder()
    if server:
        cost_of_the_recipe(server)
    else:
        print("recipe_cost: no PostgreSQL server for the tests: the server book's case left out")


if __name__ == "__main__":
    main()
