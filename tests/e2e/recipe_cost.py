#!/usr/bin/env python3
"""Recipe costing in the real program under Xvfb and openbox, from the keyboard: Recipes from the
menu, Ctrl+K opens the cost window over the recipe shown, Copy puts its lines and total on the
clipboard, read back with xclip. Usage: recipe_cost.py VORN NEWDB"""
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


def main():
    require_tools("recipe_cost", "Xvfb", "openbox", "xdotool", "xclip")
    root = tempfile.mkdtemp(prefix="vorn-cost-")
    desktop = None
    try:
        database = os.path.join(root, "INVENTORY.MDB")
        subprocess.run([NEWDB, database], check=True, capture_output=True)
        with sqlite3.connect(database) as db:
            db.executemany('INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date") '
                           "VALUES (?, ?, ?)",
                           [("Rhubarb", "4.40", "2026-05-02"), ("Rhubarb", "3.20", "2026-06-01"),
                            ("Sugar", "1.10", "2026-06-01"), ("Egg", "0.35", "2026-06-01")])
            db.execute('INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?)',
                       ("Rhubarb crumble", "600 g rhubarb\r\nSugar 150 g\r\n2 eggs\r\nA pinch of cinnamon"))
        desktop = Desktop()
        env = dict(desktop.env, HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"), LANG="C.UTF-8",
                   LC_ALL="C.UTF-8")
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "e")
        recipes = desktop.wait_window("RECIPES")
        desktop.activate(recipes)
        desktop.keys("ctrl+k")
        cost = desktop.wait_window("Cost of the recipe")
        desktop.activate(cost)
        desktop.keys("alt+y")
        text = ""
        deadline = time.monotonic() + 10
        while "Total" not in text and time.monotonic() < deadline:
            time.sleep(0.2)
            text = desktop.clipboard()
        lines = text.splitlines()
        assert lines[0] == "Cost of Rhubarb crumble", lines
        assert lines[2].split("\t") == ["600 g rhubarb", "600", "g", "Rhubarb", "3.20", "1.92"], lines
        # 1.92 + 0.165 + 0.7, the cinnamon left out
        assert lines[-1] == "Total: 2.785 (1 line left out)", lines
        desktop.keys("Escape")
        desktop.wait_gone("Cost of the recipe")
        desktop.activate(recipes)
        desktop.keys("alt+c")
        desktop.wait_gone("RECIPES")
        desktop.exit_vorn(vorn, main_window)
        print("recipe_cost: Ctrl+K shows the recipe's cost, read back through the clipboard")
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
