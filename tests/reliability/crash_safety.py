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
from decimal import Decimal, InvalidOperation

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
ROWS = 200_000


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


def open_main_window(desktop, folder):
    desktop.vorn, main = desktop.start_vorn([VORN], cwd=folder)
    desktop.activate(main)


def check_integrity(db):
    result = db.execute("PRAGMA integrity_check").fetchall()
    assert result == [("ok",)], result


# The balances the file holds before the run: a stale figure in every row, so that a row the run
# wrote is told from one it did not by its value alone.
STALE = "-1"


def running_balances(amounts):
    """The running balance (debit minus credit, summed down the rows), worked out here in exact
    decimals, apart from the program's own arithmetic."""
    total = Decimal(0)
    balances = []
    for debit, credit in amounts:
        total += Decimal(debit or "0") - Decimal(credit or "0")
        balances.append(total)
    return balances


def same_amount(stored, expected):
    try:
        return Decimal(stored) == expected
    except InvalidOperation:
        return False


def balance_run_case(folder):
    path = os.path.join(folder, "INVENTORY.MDB")
    subprocess.run([NEWDB, path], check=True, capture_output=True)
    db = sqlite3.connect(path)
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO balance SELECT 'd' || i, 'row ' || i, '', (i % 7) || '.10', (i % 5) || '.05', ? FROM n",
               (ROWS, STALE))
    db.commit()
    amounts = db.execute("SELECT Debit, Credit FROM balance ORDER BY rowid").fetchall()
    db.close()
    expected = running_balances(amounts)

    with session("crash_safety", "xclip") as desktop:
        open_main_window(desktop, folder)
        desktop.keys("alt+b", "o")
        window = desktop.wait_window("Personal Balance")
        desktop.activate(window)
        baseline = wal_size(folder)
        desktop.keys("alt+g")
        grown = kill_when_writing(desktop, folder, baseline + 512 * 1024)
    assert grown, "the balance run never wrote"

    db = sqlite3.connect(path)
    check_integrity(db)
    rows = db.execute("SELECT Debit, Credit, Balance FROM balance ORDER BY rowid").fetchall()
    db.close()
    assert len(rows) == ROWS, len(rows)
    assert [(debit, credit) for debit, credit, _ in rows] == amounts, "Debit or Credit changed"
    balances = [balance for _, _, balance in rows]
    if all(balance == STALE for balance in balances):
        state = "all old"
    else:
        wrong = [i for i, balance in enumerate(balances) if not same_amount(balance, expected[i])]
        assert not wrong, (f"the balances are neither all old nor all the running sum: {len(wrong)} of "
                           f"{ROWS} differ, the first in row {wrong[0] + 1}: {balances[wrong[0]]!r} where "
                           f"{expected[wrong[0]]} was due")
        state = "all the running sum"
    print(f"balance run killed with {grown} bytes in the log: the {ROWS} balances are {state}, integrity ok")


def save_case(folder):
    path = os.path.join(folder, "INVENTORY.MDB")
    subprocess.run([NEWDB, path], check=True, capture_output=True)
    db = sqlite3.connect(path)
    db.execute("INSERT INTO recipes VALUES ('Soup', 'today', 'noon', 'water', 'old instructions')")
    db.commit()
    db.close()
    text = "stir " * 400_000  # two million characters

    with session("crash_safety", "xclip") as desktop:
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                env=desktop.env)
        clip.communicate(text.encode())
        open_main_window(desktop, folder)
        desktop.keys("alt+r", "e")
        window = desktop.wait_window("RECIPES")
        desktop.activate(window)
        # Into the Instructions box (the last text box): select all of it, paste, then Update. The
        # box copied back after the paste holds the whole text once the paste is done.
        for _ in range(4):
            desktop.keys("Tab")
        desktop.keys("ctrl+a", "ctrl+v")
        pasted = desktop.copy("ctrl+a", "ctrl+c")
        assert pasted == text, f"the box holds {len(pasted)} characters after the paste"
        baseline = wal_size(folder)
        desktop.keys("alt+u")
        grown = kill_when_writing(desktop, folder, baseline + 256 * 1024)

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
    for case in (balance_run_case, save_case):
        folder = tempfile.mkdtemp(prefix="vorn-crash-")
        try:
            case(folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("crash_safety: 2 passed, 0 failed")


if __name__ == "__main__":
    main()
