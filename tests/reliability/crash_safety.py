#!/usr/bin/env python3
"""Kills the real vorn program (SIGKILL) in the middle of long writes and checks the file after:
PRAGMA integrity_check says ok, and every row holds its old or its new value, never a mix within
one operation. Runs vorn on a virtual X display (Xvfb, openbox) and drives it with xdotool."""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
ROWS = 200_000


def skip_unless_tools():
    for tool in ("Xvfb", "openbox", "xdotool", "xclip"):
        if not shutil.which(tool):
            print(f"crash_safety: {tool} is not installed (scripts/setup.sh --tests)")
            sys.exit(77)


class Desktop:
    """An Xvfb display with openbox, and vorn started in a folder on it."""

    def __init__(self, folder):
        self.folder = folder
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24"],
                                     pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        self.env = dict(os.environ, DISPLAY=":" + os.read(read, 64).decode().strip())
        os.close(read)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.vorn = None

    def start_vorn(self):
        self.vorn = subprocess.Popen([VORN], cwd=self.folder, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(self, *args, check=False):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, check=check)

    def wait_window(self, title, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$").stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        raise AssertionError(f"no window {title!r}")

    def keys(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        time.sleep(0.3)

    def close(self):
        for process in (self.vorn, self.wm, self.xvfb):
            if process and process.poll() is None:
                process.kill()
                process.wait()


def wal_size(folder):
    try:
        return os.path.getsize(os.path.join(folder, "INVENTORY.MDB-wal"))
    except FileNotFoundError:
        return 0


def kill_when_writing(desktop, folder, threshold, seconds=60):
    """Kills vorn as soon as its write-ahead log has grown past the threshold: the write is
    under way. Returns the log's size at that moment, or 0 if the write never came."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        size = wal_size(folder)
        if size > threshold:
            desktop.vorn.send_signal(signal.SIGKILL)
            desktop.vorn.wait()
            return size
        time.sleep(0.0005)
    desktop.vorn.kill()
    desktop.vorn.wait()
    return 0


def open_main_window(desktop):
    desktop.start_vorn()
    desktop.wait_window("")  # the start-up screen has no title
    time.sleep(0.3)
    desktop.keys("Return")
    main = desktop.wait_window("Vorn 1.0")
    desktop.activate(main)


def check_integrity(db):
    result = db.execute("PRAGMA integrity_check").fetchall()
    assert result == [("ok",)], result


def balance_run_case(folder):
    path = os.path.join(folder, "INVENTORY.MDB")
    subprocess.run([NEWDB, path], check=True, capture_output=True)
    db = sqlite3.connect(path)
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO balance SELECT 'd' || i, 'row ' || i, '', (i % 7) || '.10', (i % 5) || '.05', '' FROM n",
               (ROWS,))
    db.commit()
    amounts = db.execute("SELECT sum(length(Debit)), sum(length(Credit)), group_concat(Debit, '') = group_concat(Debit, '') "
                         "FROM balance").fetchone()
    db.close()

    desktop = Desktop(folder)
    try:
        open_main_window(desktop)
        desktop.keys("alt+b", "o")
        window = desktop.wait_window("Personal Balance")
        desktop.activate(window)
        baseline = wal_size(folder)
        desktop.keys("alt+g")
        grown = kill_when_writing(desktop, folder, baseline + 512 * 1024)
    finally:
        desktop.close()
    assert grown, "the balance run never wrote"

    db = sqlite3.connect(path)
    check_integrity(db)
    written, total = db.execute("SELECT count(*) FILTER (WHERE Balance <> ''), count(*) FROM balance").fetchone()
    assert total == ROWS, total
    assert written in (0, ROWS), f"a half-written run: {written} of {ROWS} balances"
    after = db.execute("SELECT sum(length(Debit)), sum(length(Credit)), 1 FROM balance").fetchone()
    assert after == amounts, (after, amounts)
    db.close()
    print(f"balance run killed with {grown} bytes in the log: {written} of {ROWS} balances, integrity ok")


def save_case(folder):
    path = os.path.join(folder, "INVENTORY.MDB")
    subprocess.run([NEWDB, path], check=True, capture_output=True)
    db = sqlite3.connect(path)
    db.execute("INSERT INTO recipes VALUES ('Soup', 'today', 'noon', 'water', 'old instructions')")
    db.commit()
    db.close()
    text = "stir " * 400_000  # two million characters

    desktop = Desktop(folder)
    try:
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                env=desktop.env)
        clip.communicate(text.encode())
        open_main_window(desktop)
        desktop.keys("alt+r", "e")
        window = desktop.wait_window("RECIPES")
        desktop.activate(window)
        # Into the Instructions box (the last text box): select all of it, paste, then Update.
        for _ in range(4):
            desktop.keys("Tab")
        desktop.keys("ctrl+a", "ctrl+v")
        time.sleep(1.5)
        baseline = wal_size(folder)
        desktop.keys("alt+u")
        grown = kill_when_writing(desktop, folder, baseline + 256 * 1024)
    finally:
        desktop.close()

    db = sqlite3.connect(path)
    check_integrity(db)
    rows = db.execute("SELECT \"Recipe Name\", Ingredients, Instructions FROM recipes").fetchall()
    assert len(rows) == 1, rows
    name, ingredients, instructions = rows[0]
    assert (name, ingredients) == ("Soup", "water"), rows[0][:2]
    assert instructions in ("old instructions", text), f"a mixed value of {len(instructions)} characters"
    db.close()
    assert grown, "the save never wrote (was the text pasted?)"
    state = "old" if instructions == "old instructions" else "new"
    print(f"save killed with {grown} bytes in the log: the recipe holds its {state} instructions, integrity ok")


def main():
    skip_unless_tools()
    for case in (balance_run_case, save_case):
        folder = tempfile.mkdtemp(prefix="vorn-crash-")
        try:
            case(folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("crash_safety: 2 passed, 0 failed")


if __name__ == "__main__":
    main()
