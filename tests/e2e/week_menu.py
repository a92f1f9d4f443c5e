#!/usr/bin/env python3
"""The week's menu in the real program under Xvfb and openbox, from the keyboard: Recipes > Week's
menu..., three recipes picked by type-ahead with their factors, the shopping list and its total read
back through Copy (xclip), two lines ticked and sent to the purchases, and found there in the
product list. On a file, or with VORN_E2E_BOOK=server on a book on the run's PostgreSQL server, the
same figures.
Usage: week_menu.py VORN NEWDB [SCREENSHOT.png]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, key_column, new_book, on_server, run  # noqa: E402
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOT = sys.argv[3] if len(sys.argv) > 3 else None


def week_menu():
    with session("week_menu", "xclip", *book_tools()) as desktop:
        root = desktop.folder
        database = new_book("week_menu", NEWDB, root)
        # With a quantity, or the Purchase window's List button asks for one first.
        run(database, 'INSERT INTO product ("Product Name", "Price -kg or by unit-", "Purchase date", '
            '"Product category", "Quantity -kg or by unit-", "Total Price of product") '
            "VALUES (?, ?, ?, ?, '1', ?)",
            [("Butter", "9.80", "2026-12-01", "Dairy", " 9.8"),
             ("Onion", "2.40", "2026-12-02", "Vegetables", " 2.4"),
             ("Egg", "0.30", "2026-12-02", "Dairy", " 0.3"),
             ("Milk", "1.15", "2026-12-03", "Dairy", " 1.15"),
             ("Flour", "1.10", "2026-12-03", "Dry goods", " 1.1")])
        run(database, 'INSERT INTO recipes ("Recipe Name", "Ingredients") VALUES (?, ?)',
            [("Cake", "250 g butter\r\n3 eggs\r\n500 g flour\r\nSalt"),
             ("Onion soup", "100 g Butter\r\n200 g onions\r\n1 l milk\r\nsalt\r\n1 bunch chives"),
             ("Pancakes", "2 eggs\r\n250 ml milk\r\n125 g flour")])
        env = desktop.environment("C.UTF-8", HOME=root)
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        desktop.activate(main_window)
        desktop.keys("alt+r", "w")
        menu = desktop.wait_window("Week's menu")
        desktop.activate(menu)
        # Type-ahead: Down and Enter take the name from the list, Enter adds it (factor 1).
        desktop.xdotool("type", "--delay", "60", "cak")
        desktop.keys("Down", "Return", "Return")
        # A name typed whole, then its factor.
        desktop.xdotool("type", "--delay", "60", "Onion soup")
        desktop.keys("Escape", "Tab", "ctrl+a")
        desktop.xdotool("type", "--delay", "60", "2")
        desktop.keys("Return")
        desktop.xdotool("type", "--delay", "60", "pan")
        desktop.keys("Down", "Return", "Tab", "ctrl+a")
        desktop.xdotool("type", "--delay", "60", "0.5")
        desktop.keys("Return")
        lines = desktop.copy("alt+y").splitlines()
        expected = ["Product\tQuantity\tUnit\tCost\tRecipes",
                    "Butter\t450\tg\t4.41\tCake; Onion soup",
                    "Egg\t4\tpieces\t1.20\tCake; Pancakes",
                    "Flour\t562.5\tg\t0.62\tCake; Pancakes",
                    "Salt\t\t\t\tCake; Onion soup",
                    "Onion\t400\tg\t0.96\tOnion soup",
                    "Milk\t2.125\tl\t2.44\tOnion soup; Pancakes",
                    "1 bunch chives\t\t\t\tOnion soup",
                    # 4.41 + 1.2 + 0.61875 + 0.96 + 2.44375: the exact sum, rounded once
                    "Total: 9.63 (2 lines without a price)"]
        assert lines == expected, lines
        # The first line and the third, ticked with the space bar.
        desktop.keys("alt+s", "space", "Down", "Down", "space")
        if SHOT and not on_server():
            desktop.screenshot(SHOT)
        desktop.keys("alt+t")
        preview = desktop.wait_message()
        desktop.activate(preview)
        desktop.keys("alt+y")
        desktop.answer_message("Return")  # "2 lines were added to the purchases; their ticks were cleared."
        desktop.keys("alt+c")
        desktop.wait_gone("Week's menu")
        key = key_column(database)
        added = run(database, 'SELECT "Product Name", "Product category", "Price -kg or by unit-", '
                    '"Quantity -kg or by unit-", "Total Price of product" FROM product '
                    f"WHERE {key} > 5 ORDER BY {key}")
        assert added == [("Butter", "Dairy", "9.80", "0.45", " 4.41"),
                         ("Flour", "Dry goods", "1.10", "0.5625", " 0.61875")], added

        desktop.activate(main_window)
        desktop.keys("alt+p", "u")
        purchase = desktop.wait_window("Purchase")
        desktop.activate(purchase)
        desktop.keys("alt+l")
        products = desktop.wait_window("List of all products")
        desktop.activate(products)
        desktop.keys("ctrl+End", "Home")
        last = desktop.copy_current()
        desktop.keys("Up")
        before_last = desktop.copy_current()
        assert [before_last, last] == ["Butter", "Flour"], [before_last, last]
        desktop.keys("alt+c")
        desktop.wait_gone("List of all products")
        desktop.activate(purchase)
        desktop.keys("alt+c")
        desktop.wait_gone("Purchase")
        desktop.exit_vorn(vorn, main_window)
    print("week_menu: three recipes from the keyboard, their list and total, two lines sent to the "
          "purchases, on a " + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    week_menu()
