#!/usr/bin/env python3
"""A CSV file imported through the real program's File > Import... under a German locale: Browse...
picks it in the file dialog, the format is found (semicolons, Windows-1252) and the header maps it to
product; with Amounts "regional" chosen (the stored form is the default) Import stores its rows,
amounts read as the Purchase window reads them and totals in the form it writes them, and the
book is then read with sqlite3 or psql. Runs on a virtual X display (Xvfb, openbox) driven
with xdotool; on a file, or with VORN_E2E_BOOK=server on a book on the run's PostgreSQL server.
Usage: import_dialog.py VORN NEWDB"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, key_column, new_book, on_server, run  # noqa: E402
from xdesktop import session  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]

# A spreadsheet's export: semicolons, Windows-1252 (the euro sign is 0x80 there), decimal commas
# and a grouped thousand, a quoted name holding the delimiter and a line break.
CSV = ('Product Name;Product category;Price -kg or by unit-;Quantity -kg or by unit-;'
       'Total Price of product\r\n'
       'Räucherlachs;Fisch;24,90;0,25;6,225\r\n'
       '"Brot; dunkel\r\nvom Markt";Bäcker;3,10;2;6,20\r\n'
       'Espressomaschine (€);Küche;1.234,50;1;1.234,50\r\n').encode("cp1252")
EXPECTED = [("Räucherlachs", "Fisch", "24.90", "0.25", " 6.225"),
            ("Brot; dunkel\r\nvom Markt", "Bäcker", "3.10", "2", " 6.20"),
            ("Espressomaschine (€)", "Küche", "1234.50", "1", " 1234.50")]


def products(book):
    return run(book, 'SELECT "Product Name", "Product category", "Price -kg or by unit-", '
               '"Quantity -kg or by unit-", "Total Price of product" FROM product '
               f"ORDER BY {key_column(book)}")


def main():
    with session("import_dialog", *book_tools()) as desktop:
        work = desktop.folder
        database = new_book("import_dialog", NEWDB, work)
        before = len(products(database))
        csv = os.path.join(work, "Einkauf Dezember.csv")
        with open(csv, "wb") as file:
            file.write(CSV)

        # Qt takes the regional forms from LANG with its own locale data.
        env = desktop.environment("de_DE.UTF-8", HOME=work)
        # The file is the working folder's, found without a name; a server book is named.
        arguments = [VORN, database] if on_server() else [VORN]
        vorn, main_window = desktop.start_vorn(arguments, cwd=work, env=env)
        desktop.activate(main_window)
        desktop.keys("alt+f", "i")
        importing = desktop.wait_window("Import")
        desktop.activate(importing)
        desktop.keys("alt+b")
        chooser = desktop.wait_window("Import from")
        desktop.activate(chooser)
        desktop.xdotool("type", "--delay", "20", csv)
        desktop.keys("Return")
        desktop.wait_gone("Import from")
        if os.environ.get("IMPORT_DIALOG_SHOT"):
            desktop.activate(importing)
            desktop.screenshot(os.environ["IMPORT_DIALOG_SHOT"])
        # The focus back in the import window (activate waits for it), not in the closing file dialog.
        desktop.activate(importing)
        desktop.keys("alt+m", "Down")  # Amounts: regional, the item after the stored form
        desktop.keys("alt+i")
        desktop.answer_message("Return")  # the report, not the progress window of a slow import
        desktop.wait_gone("Import")
        stored = products(database)
        assert len(stored) == before + len(EXPECTED), stored
        assert stored[before:] == EXPECTED, stored[before:]
        desktop.exit_vorn(vorn, main_window)
        print(f"import_dialog: {len(EXPECTED)} rows came in through File > Import..., as "
              + ("psql reads them from a server book" if on_server() else "sqlite3 reads them"))


if __name__ == "__main__":
    main()
