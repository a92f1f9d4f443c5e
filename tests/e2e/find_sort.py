#!/usr/bin/env python3
"""Find and sort in the real program's product list: Ctrl+F opens the find bar, the typed text and
F3 make the matching product current, Escape closes the bar and gives the focus back to the grid;
a click on a column title sorts the list. What the grid shows is read back by copying its current
cell (Ctrl+C) and reading the clipboard with xclip. Runs on a virtual X display (Xvfb, openbox)
driven with xdotool; on the file in the working folder, or with VORN_E2E_BOOK=server on a book on
the run's PostgreSQL server."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import session  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
PRODUCTS = ["Oat milk", "Butter", "Rhubarb", "Flour", "apples"]


def main():
    with session("find_sort", "xclip", *book_tools()) as desktop:
        work = desktop.folder
        database = new_book("find_sort", NEWDB, work)
        # With a price and a quantity, or the Purchase window's List button asks for them first.
        run(database, 'INSERT INTO product ("Product Name", "Price -kg or by unit-", "Quantity -kg or by unit-", '
            '"Total Price of product") VALUES (?, ?, 1, ?)',
            [(name, str(i), str(i)) for i, name in enumerate(PRODUCTS, 1)])

        # The file is the working folder's, found without a name; a server book is named.
        arguments = [VORN, database] if on_server() else [VORN]
        vorn, main_window = desktop.start_vorn(arguments, cwd=work, env=desktop.environment("C.UTF-8", HOME=work))
        desktop.activate(main_window)
        desktop.keys("alt+p", "u")
        purchase = desktop.wait_window("Purchase")
        desktop.activate(purchase)
        desktop.keys("alt+l")
        products = desktop.wait_window("List of all products")
        desktop.activate(products)
        desktop.keys("ctrl+Home")
        assert desktop.copy_current() == "Oat milk", "the list does not start on its first product"

        desktop.keys("ctrl+f")
        desktop.xdotool("type", "--delay", "60", "RHUB")
        desktop.keys("F3")
        desktop.keys("Escape")  # closes the bar, not the list; the grid has the focus again
        found = desktop.copy_current()
        # Asked after the copy, which came after Escape: a list that Escape closed has gone by now.
        assert desktop.find("List of all products"), "Escape closed the list"
        assert found == "Rhubarb", f"F3 found {found!r}"

        # A click on the first column's title sorts by name (in the C locale: capitals first).
        # The filter line takes 52 pixels and the title row about 30; the name column starts after
        # the 18 pixels of the record selectors.
        unsorted = desktop.grab() if os.environ.get("FIND_SORT_SHOT") else None
        desktop.xdotool("mousemove", "--window", products, "60", str(52 + 14), "click", "1")
        if unsorted:
            desktop.screenshot(os.environ["FIND_SORT_SHOT"], unlike=unsorted)
        desktop.keys("ctrl+Home")
        first = desktop.copy_current()
        assert first == "Butter", f"sorted by name, the first product is {first!r}"
        desktop.keys("ctrl+End", "Home")
        last = desktop.copy_current()
        assert last == "apples", f"sorted by name, the last product is {last!r}"

        desktop.keys("alt+c")
        desktop.wait_gone("List of all products")
        assert vorn.poll() is None, "vorn ended"
    print("find_sort: 1 passed, 0 failed, on a " + ("server book" if on_server() else "file"))


if __name__ == "__main__":
    main()
