#!/usr/bin/env python3
"""Recipe costing in the real program under Xvfb and openbox, from the keyboard: Recipes from the
menu, Ctrl+K opens the cost window over the recipe shown, Copy puts its lines and total on the
clipboard, read back with xclip. Usage: recipe_cost.py VORN NEWDB"""
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]


def main():
    with session("recipe_cost", "xclip") as desktop:
        root = desktop.folder
        database = os.path.join(root, "INVENTORY.MDB")
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        with sqlite3.connect(database) as db:
            db.executemany('INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") '
                           "VALUES (?, ?, ?)",
                           [("Rhubarb", "4.40", "2026-05-02"), ("Rhubarb", "3.20", "2026-06-01"),
                            ("Sugar", "1.10", "2026-06-01"), ("Egg", "0.35", "2026-06-01")])
            db.execute('INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?)',
                       ("Rhubarb crumble", "600 g rhubarb\r\nSugar 150 g\r\n2 eggs\r\nA pinch of cinnamon"))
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
        print("recipe_cost: Ctrl+K shows the recipe's cost, read back through the clipboard")


if __name__ == "__main__":
    main()
