#!/usr/bin/env python3
"""The Reports window in the real program under Xvfb and openbox, from the keyboard, in German
settings: each report opened from the Reports menu (Alt+O), its exact figures read back through
the clipboard (Copy, Alt+Y), a picture saved through Save picture's file dialog (Alt+I) and the
window's statement of its size read through the accessibility bus, then the PNG file checked to
be an image of that size. Run inside a D-Bus session of its own (dbus-run-session). On a file, or
with VORN_E2E_BOOK=server on a book on the run's PostgreSQL server. Usage: reports.py VORN NEWDB"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import book_tools, new_book, on_server, run  # noqa: E402
from xdesktop import accessible_objects, session, wait_until  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]

# (menu key, what the product box gets, the figures Copy puts on the clipboard)
REPORTS = [
    ("m", None, "Month\tCategory\tAmount\n2026-11\tMeat\t25\n2026-11\tDairy\t1,95\n"
                "2026-12\tDairy\t6\nundated\t(1 product)\t0,5\n"),
    ("c", None, "Category\tAmount\tShare\nMeat\t25\t74,7\nDairy\t7,95\t23,8\n\t0,5\t1,5\n"),
    ("p", "butter", "Date\tPrice\tUnit\n2026-11-20\t1,95\t\n2026-12-01\t2,1\t\n"),
    ("b", None, "Month\tDebit\tCredit\tBalance\n2026-12\t100\t30,5\t69,5\n"),
]


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is no PNG image"
    return struct.unpack(">II", head[16:24])


def stated_picture(pyatspi):
    """What the Reports window says it saved: (width, height, path), once it is on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name.lower() != "vorn":
            continue
        for node in accessible_objects(app):
            found = re.match(r"The picture, (\d+) x (\d+) pixels, was saved as (.+)\.$", node.name or "")
            if found:
                return int(found.group(1)), int(found.group(2)), found.group(3)
    return None


def main():
    with session("reports", "xclip", *book_tools(), accessibility=True) as desktop:
        import pyatspi
        root = desktop.folder
        database = new_book("reports", NEWDB, root)
        # The salt's category NULL (no value given), as a file and a server both store it.
        run(database, 'INSERT INTO product ("Product Name", "Purchase date", "Product category", '
            '"Price -kg or by unit-", "Total Price of product") VALUES (?, ?, ?, ?, ?)',
            [("Butter", "2026-12-01", "Dairy", "2.10", " 4.2"),
             ("Milk", "01.12.2026", "Dairy", "0.9", " 1.8"),
             ("Beef", "2026-11-03", "Meat", "12.5", " 25"),
             ("butter", "20.11.2026", "Dairy", "1.95", " 1.95")])
        run(database, 'INSERT INTO product ("Product Name", "Purchase date", "Price -kg or by unit-", '
            '"Total Price of product") VALUES (?, ?, ?, ?)', [("Salt", "", "0.5", " 0.5")])
        run(database, "INSERT INTO balance VALUES (?, ?, ?, ?, ?, ?)",
            [("2026-12-01", "Pay", "", "100", "", "100"), ("2026-12-03", "Shop", "", "", "30.5", "69.5")])
        pyatspi.Registry.getDesktop(0)  # the bus runs before the program looks for it
        env = desktop.environment("de_DE.UTF-8", HOME=root, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        vorn, main_window = desktop.start_vorn([VORN, database], env=env, cwd=root)
        picture = os.path.join(root, "spending.png")
        for key, product, figures in REPORTS:
            desktop.activate(main_window)
            desktop.keys("alt+o", key)
            reports = desktop.wait_window("Reports")
            desktop.activate(reports)
            if product:
                desktop.xdotool("type", "--delay", "60", product)
                desktop.keys("Return")
            copied = desktop.copy("alt+y")
            assert copied == figures, f"report {key}: {copied!r}, not {figures!r}"
            if key == "m":
                desktop.keys("alt+i")
                dialog = desktop.wait_window("Save picture")
                desktop.activate(dialog)
                desktop.xdotool("type", "--delay", "20", picture)
                desktop.keys("Return")
                desktop.wait_gone("Save picture")
                width, height, said = wait_until(lambda: stated_picture(pyatspi), 60,
                                                 "the Reports window did not say what it saved")
                assert said == picture, f"saved as {said!r}, not {picture!r}"
                assert png_size(picture) == (width, height), f"{png_size(picture)} is not {width} x {height}"
                assert width >= 480 and height >= 320, (width, height)
            desktop.keys("alt+c")
            desktop.wait_gone("Reports")
        desktop.exit_vorn(vorn, main_window)
        print(f"reports: four reports from the keyboard, their figures read back; a PNG of the stated "
              f"{width} x {height} pixels, on a {'server book' if on_server() else 'file'}; 1 passed, 0 failed")


if __name__ == "__main__":
    main()
