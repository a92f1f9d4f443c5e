#!/usr/bin/env python3
"""The installed program: cmake --install into a fresh prefix, then the desktop entry's command
started under Xvfb and openbox with an empty home folder. It makes its data folder and a fresh
database, hands over on Enter, and every window of the menu opens from the keyboard and closes.
Then, without a display, an export onto that database (by its name and through a link) is refused
and leaves the file as it was, an export to /dev/stdout writes the rows there, and an import into
a damaged copy of the database is refused with the copy left as it was."""
import os
import shutil
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

BUILD = sys.argv[1]


def refused_export(vorn, folder):
    """The installed program, where there is no display, never exports onto its own database."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    database = os.path.join(folder, "INVENTORY.MDB")
    os.symlink("INVENTORY.MDB", os.path.join(folder, "link.mdb"))
    before = open(database, "rb").read(), os.stat(database).st_ino
    for target in ("INVENTORY.MDB", "./INVENTORY.MDB", database, "link.mdb"):
        run = subprocess.run([vorn, "--export", "recipes", target], cwd=folder, env=env, capture_output=True,
                             text=True)
        assert run.returncode == 1, (target, run.returncode, run.stderr)
        assert "it is the database file" in run.stderr, (target, run.stderr)
        assert (open(database, "rb").read(), os.stat(database).st_ino) == before, target
    run = subprocess.run([vorn, "--export", "recipes", "/dev/stdout"], cwd=folder, env=env, capture_output=True,
                         text=True)
    assert run.returncode == 0 and run.stdout.startswith("Recipe Name,"), (run.returncode, run.stdout, run.stderr)
    print("installed: exports onto the database refused without a display, the file as it was")


def refused_import_into_damaged(vorn, folder):
    """The installed program never writes a bulk change into a file that SQLite's check finds damaged."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    damaged = os.path.join(folder, "damaged.mdb")
    shutil.copyfile(os.path.join(folder, "INVENTORY.MDB"), damaged)
    os.chmod(damaged, 0o600)
    with sqlite3.connect(damaged) as connection:
        # Enough recipes that the last pages hold recipes only; then the last page's header is spoilt.
        connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO recipes (\"Recipe Name\", Instructions) "
                           "SELECT 'r' || i, printf('%.300c', 'x') FROM n")
    with sqlite3.connect(damaged) as connection:
        connection.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        page = connection.execute("PRAGMA page_size").fetchone()[0]
    with open(damaged, "r+b") as file:
        file.seek(os.path.getsize(damaged) - page)
        file.write(b"\x5a" * 64)
    try:
        with sqlite3.connect(damaged) as connection:
            found = connection.execute("PRAGMA quick_check").fetchone()[0]
    except sqlite3.DatabaseError as error:
        found = str(error)
    assert found != "ok", "the copy is not damaged"
    csv = os.path.join(folder, "products.csv")
    with open(csv, "w") as file:
        file.write("Product Name,Price -kg or by unit-\nButter,2.49\n")
    before = open(damaged, "rb").read()
    run = subprocess.run([vorn, damaged, "--import", "product", csv], cwd=folder, env=env, capture_output=True,
                         text=True)
    assert run.returncode == 1, (run.returncode, run.stdout, run.stderr)
    assert "is damaged" in run.stderr and "Backups..." in run.stderr, run.stderr
    assert open(damaged, "rb").read() == before, "the damaged file was changed"
    print("installed: an import into a damaged file refused, the file as it was")


def main():
    with session("installed") as desktop:
        root = desktop.folder
        prefix = os.path.join(root, "usr")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
        entry = open(os.path.join(prefix, "share/applications/vorn.desktop")).read()
        command = next(line.split("=", 1)[1] for line in entry.splitlines() if line.startswith("Exec="))
        assert os.path.exists(os.path.join(prefix, "share/icons/hicolor/scalable/apps/vorn.svg"))

        home = os.path.join(root, "home")
        os.mkdir(home)
        env = dict(desktop.env, HOME=home, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"])
        vorn, main_window = desktop.start_vorn([command], env=env, cwd="/")
        assert os.path.exists(os.path.join(home, "Vorn", "INVENTORY.MDB")), "no database in ~/Vorn"
        opened = []
        for title, keys in (("Purchase", ["alt+p", "u"]), ("RECIPES", ["alt+r", "e"]),
                            ("Personal Balance", ["alt+b", "o"]), ("Help about Vorn 1.0", ["alt+h", "u"]),
                            ("About Vorn 1.0", ["alt+h", "a"])):
            desktop.activate(main_window)
            desktop.keys(*keys)
            window = desktop.wait_window(title)
            desktop.activate(window)
            desktop.keys("alt+F4")
            desktop.wait_gone(title)
            opened.append(title)
        desktop.exit_vorn(vorn, main_window)
        print(f"installed: opened and closed {', '.join(opened)}")
        refused_export(os.path.join(prefix, "bin", "vorn"), os.path.join(home, "Vorn"))
        refused_import_into_damaged(os.path.join(prefix, "bin", "vorn"), os.path.join(home, "Vorn"))
        print("installed: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
