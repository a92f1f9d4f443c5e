#!/usr/bin/env python3
"""vorn --export on a book on the run's PostgreSQL server whose role asks for a password: without a
window vorn asks on the terminal, and what is typed is not shown; a wrong password is refused in
words, status 1; without a terminal nothing is asked and the message says where a password can
come from. Neither the output nor the message ever holds the password."""
import os
import pty
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2ebooks  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
ROLE = "vorn_password"
PASSWORD = "kitchen-secret-7"  # the role's password (tests/support/pgserver.py)


def server_folder():
    folder = e2ebooks.server_folder()
    if not folder:
        print("terminal_password: no PostgreSQL server for the tests (scripts/setup.sh --tests)")
        sys.exit(77)
    return folder


def new_book(folder):
    name = f"terminal_password_{os.getpid()}"
    return name, e2ebooks.server_book(NEWDB, folder, name, owner=ROLE, password=PASSWORD)


def read_until(descriptor, marker, seen):
    """What the terminal shows until the marker, or until the program ends."""
    while marker not in seen:
        ready, _, _ = select.select([descriptor], [], [], 60)
        if not ready:
            raise AssertionError(f"waited 60 s for {marker!r}; the terminal showed {seen!r}")
        try:
            chunk = os.read(descriptor, 1024)
        except OSError:  # the program ended and closed the terminal
            return seen
        if not chunk:
            return seen
        seen += chunk
    return seen


def on_a_terminal(address, env, typed):
    """Runs vorn on a terminal of its own, types the answer at its prompt; returns what the terminal
    showed and the exit status."""
    pid, descriptor = pty.fork()
    if pid == 0:
        os.execve(VORN, [VORN, "--export", "product", os.devnull, address], env)
    shown = read_until(descriptor, b"Password for the ", b"")
    shown = read_until(descriptor, b": ", shown)
    os.write(descriptor, typed.encode() + b"\n")
    shown = read_until(descriptor, b"\x00never", shown)  # to the end
    os.close(descriptor)
    _, status = os.waitpid(pid, 0)
    return shown.decode(errors="replace"), os.waitstatus_to_exitcode(status)


def main():
    folder = server_folder()
    database, address = new_book(folder)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, PGPASSFILE=os.path.join(home, "none"))
        env.pop("PGPASSWORD", None)

        shown, status = on_a_terminal(address, env, PASSWORD)
        assert f"database '{database}'" in shown, shown
        assert PASSWORD not in shown, f"the password was shown: {shown!r}"
        assert "password authentication failed" not in shown and "none was given" not in shown, shown

        shown, status = on_a_terminal(address, env, "not-the-password")
        assert status == 1, (status, shown)
        assert "password authentication failed" in shown and f"database '{database}'" in shown, shown
        assert "not-the-password" not in shown, f"the password typed was shown: {shown!r}"

        alone = subprocess.run([VORN, "--export", "product", os.devnull, address], env=env, capture_output=True,
                               text=True, stdin=subprocess.DEVNULL, start_new_session=True)
        assert alone.returncode == 1, alone
        assert "none was given" in alone.stderr and "~/.pgpass" in alone.stderr, alone.stderr
    print("terminal_password: 3 passed, 0 failed")


if __name__ == "__main__":
    main()
