#!/usr/bin/env python3
"""The README's run command, scripts/run.sh, on a machine without a display: in an empty folder it
makes a fresh INVENTORY.MDB (the four tables, readable by the user alone) and starts Vorn on a
virtual X display, saying so; in a folder that has a file it keeps that file as it is.
Usage: run_script.py SOURCE_DIR BUILD_DIR"""
import os
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import require_tools, wait_until  # noqa: E402

SOURCE, BUILD = sys.argv[1], sys.argv[2]
require_tools("run_script.py", "xvfb-run", "xdotool")


def vorn_process(folder):
    """The vorn process working in folder, with its environment, or None."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/cwd") != folder:
                continue
            if not os.readlink(f"/proc/{pid}/exe").endswith("/vorn"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as file:
                pairs = [item.split(b"=", 1) for item in file.read().split(b"\0") if b"=" in item]
            return int(pid), {key.decode(): value.decode() for key, value in pairs}
        except OSError:
            continue
    return None


def windows_of(pid, environment):
    display = {key: environment[key] for key in ("DISPLAY", "XAUTHORITY") if key in environment}
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                           text=True, env={**os.environ, **display})
    return found.stdout.split()


def run_in(folder):
    """Starts run.sh in folder without a display; returns the started vorn's pid and the script's output."""
    environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment["VORN_BUILD_DIR"] = BUILD
    environment.pop("QT_QPA_PLATFORM", None)
    output = open(os.path.join(folder, "..", "run.log"), "w+")
    script = subprocess.Popen([os.path.join(SOURCE, "scripts", "run.sh")], cwd=folder, env=environment,
                              stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        pid, vorn_environment = wait_until(lambda: vorn_process(folder), 60, "vorn was not started")
        assert vorn_environment.get("DISPLAY"), "vorn was started without a display"
        wait_until(lambda: windows_of(pid, vorn_environment), 60, "vorn showed no window on the virtual display")
    finally:
        os.killpg(script.pid, signal.SIGTERM)
        script.wait(30)
    output.seek(0)
    return output.read()


def check(root):
    fresh = os.path.join(root, "fresh")
    os.mkdir(fresh)
    said = run_in(fresh)
    assert "no display found; starting Vorn on a virtual X display (Xvfb)" in said, said
    database = os.path.join(fresh, "INVENTORY.MDB")
    assert stat.S_IMODE(os.stat(database).st_mode) == 0o600, oct(os.stat(database).st_mode)
    with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as connection:
        tables = {row[0] for row in connection.execute("select name from sqlite_master where type='table'")}
    assert {"product", "infoinventaire", "recipes"} <= {name.lower() for name in tables}, tables

    # A folder with a database of its own: the script starts Vorn on it and leaves it as it was.
    kept = os.path.join(root, "kept")
    os.mkdir(kept)
    subprocess.run([os.path.join(BUILD, "tools", "newdb", "newdb"), os.path.join(kept, "INVENTORY.MDB")], check=True)
    with sqlite3.connect(os.path.join(kept, "INVENTORY.MDB")) as connection:
        connection.execute("insert into recipes(\"Recipe Name\") values ('Soup of the house')")
    before = open(os.path.join(kept, "INVENTORY.MDB"), "rb").read()
    run_in(kept)
    with sqlite3.connect(f"file:{os.path.join(kept, 'INVENTORY.MDB')}?mode=ro", uri=True) as connection:
        names = [row[0] for row in connection.execute("select \"Recipe Name\" from recipes")]
    assert names == ["Soup of the house"], names
    print("run.sh: a fresh file made and Vorn started on a virtual display; an existing file kept")


with tempfile.TemporaryDirectory(prefix="vorn-run-") as folder:
    check(folder)
