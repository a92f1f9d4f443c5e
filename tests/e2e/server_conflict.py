#!/usr/bin/env python3
"""Two Vorn processes on one book on the run's PostgreSQL server, each with the Purchase window open
on the same product. The second types a new name; meanwhile the first types its own and saves it.
The second's save then asks (a message naming the field with both values) and writes nothing while
the user decides; Cancel keeps what was typed in the window, and Write over saves it. Nothing saved
is lost without the user choosing. Meanwhile each main window says that the book is also open on
this computer (the other process). Runs on a virtual X display (Xvfb, openbox) driven with xdotool;
the texts are read as a screen reader reads them (the accessibility bus, pyatspi). With a folder,
screenshots go there.
Usage: server_conflict.py VORN NEWDB [SCREENSHOT_FOLDER]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2ebooks import run, server_book, server_folder  # noqa: E402
from xdesktop import accessible_objects, session, wait_until, wait_until_or_none  # noqa: E402

VORN, NEWDB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
# The Product Name box of the Purchase window (1680, 2040 twips; 15 twips a pixel), a little inside.
NAME_BOX = ("130", "143")


def stored_name(book):
    return run(book, 'SELECT "Product Name" FROM product')[0][0]


def labels(starting):
    """The texts of the labels of every Vorn process that start so, as a screen reader reads them."""
    import pyatspi
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name.lower() != "vorn":
            continue
        found += [node.name for node in accessible_objects(app)
                  if node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith(starting)]
    return found


def window_of(desktop, title, process):
    def shown():
        assert process.poll() is None, f"vorn ended with status {process.returncode}\n{desktop.report()}"
        return desktop.find(title, pid=process.pid)

    return wait_until(shown, 60, f"no window {title!r}\n" + desktop.report())[0]


def open_purchase_window(desktop, book, env, cwd):
    """A Vorn process of its own on the book, its Purchase window open on the first product."""
    process = desktop.start([VORN, book], cwd=cwd, env=env)
    main = window_of(desktop, "Vorn 1.0", process)  # the start-up screen hands over by itself
    desktop.activate(main)
    desktop.keys("alt+p", "u")
    purchase = window_of(desktop, "Purchase", process)
    return process, main, purchase


def name_in_window(desktop, window):
    """What the window's Product Name box holds, its text left selected for typing over."""
    desktop.activate(window)
    desktop.xdotool("mousemove", "--window", window, *NAME_BOX, "click", "1")
    return desktop.copy("ctrl+a", "ctrl+c")


def type_name(desktop, window, text):
    assert name_in_window(desktop, window) == "Butter", "the window does not show the product"
    desktop.xdotool("type", "--delay", "40", text)


def conflict_message(desktop, process, book, unchanged):
    """The message the second save shows; fails when the save wrote without asking."""
    def shown():
        boxes = [window for window in desktop.find("Vorn", pid=process.pid) if desktop.role(window) == "message"]
        return boxes or (stored_name(book) != unchanged and ["written"])

    found = wait_until(shown, 60, "the save neither asked nor wrote\n" + desktop.report())[0]
    assert found != "written", f"the second save wrote over the first one's without a word: {stored_name(book)!r}"
    return found


def answer(desktop, box, key):
    desktop.activate(box)
    desktop.keys(key)
    wait_until(lambda: box not in desktop.find("Vorn"), 60, f"the message did not close on {key}")


def main():
    folder = server_folder()
    if not folder:
        print("server_conflict: no PostgreSQL server for the tests (scripts/setup.sh --tests)")
        sys.exit(1 if os.environ.get("VORN_REQUIRE_FIXTURES") == "1" else 77)
    with session("server_conflict", "xclip", "psql", accessibility=True) as desktop:
        root = desktop.folder
        book = server_book(NEWDB, folder, f"e2e_server_conflict_{os.getpid()}")
        run(book, 'INSERT INTO product ("Product Name", "Price -kg or by unit-", "Quantity -kg or by unit-", '
            '"Total Price of product") VALUES (?, ?, ?, ?)', [("Butter", "2.50", "1", " 2.5")])
        env = desktop.environment(os.environ.get("VORN_E2E_LANG", "C.UTF-8"), HOME=root,
                                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        first, first_main, first_purchase = open_purchase_window(desktop, book, env, root)
        second, second_main, second_purchase = open_purchase_window(desktop, book, env, root)
        # Both on this computer: each main window names it for the other.
        wait_until(lambda: labels("Also open on:") == ["Also open on: this computer"] * 2, 60,
                   f"the main windows do not say who else is in: {labels('Also open on:')}")

        # The second types first, so that its window has read the product before the first saves.
        type_name(desktop, second_purchase, "Unsalted butter")
        type_name(desktop, first_purchase, "Salted butter")
        desktop.keys("alt+u")
        wait_until(lambda: stored_name(book) == "Salted butter", 60, "the first save was not written")

        desktop.activate(second_purchase)
        desktop.keys("alt+u")
        box = conflict_message(desktop, second, book, "Salted butter")
        if SHOTS:
            desktop.screenshot(os.path.join(SHOTS, "conflict.png"))
        desktop.activate(box)
        text = wait_until(lambda: labels("Another program changed this record"), 30,
                          "the message has no text")[0]
        for said in ("Product Name", "Theirs: Salted butter", "Yours: Unsalted butter"):
            assert said in text, f"the message does not say {said!r}:\n{text}"
        assert stored_name(book) == "Salted butter", "written while the user decides"

        answer(desktop, box, "Escape")  # Cancel: nothing saved, the typed name stays
        assert stored_name(book) == "Salted butter"
        assert name_in_window(desktop, second_purchase) == "Unsalted butter", "Cancel dropped the typed name"

        desktop.keys("alt+u")
        box = conflict_message(desktop, second, book, "Salted butter")
        answer(desktop, box, "alt+w")  # Write over
        wait_until(lambda: stored_name(book) == "Unsalted butter", 60,
                   f"write over did not save: {stored_name(book)!r}")
        assert wait_until_or_none(
            lambda: [w for w in desktop.find("Vorn") if desktop.role(w) == "message"], 1) is None, \
            "a message after the choice\n" + desktop.report()

        for process, purchase in ((first, first_purchase), (second, second_purchase)):
            desktop.activate(purchase)
            desktop.keys("alt+c")
            wait_until(lambda: purchase not in desktop.find("Purchase", pid=process.pid), 60,
                       "the Purchase window did not close\n" + desktop.report())
        if SHOTS:  # the bottom bar names the other process's computer: this one
            desktop.activate(second_main)
            desktop.screenshot(os.path.join(SHOTS, "main-window.png"))
        desktop.exit_vorn(first, first_main)
        desktop.exit_vorn(second, second_main)
        assert stored_name(book) == "Unsalted butter"
        print("server_conflict: ok")


if __name__ == "__main__":
    main()
