#!/usr/bin/env python3
"""vorn postgresql://...: the real program on a book on the run's PostgreSQL server, whose role
asks for a password. From a pass file it opens without asking; typed into the password window it
opens too; a wrong one typed is refused in a message and vorn ends with status 1, no crash. While
it runs the password is not on its command line (what ps shows), and no file vorn writes under the
test's home, its desktop folders or the working folder holds it. Runs on a virtual X display (Xvfb,
openbox) driven with xdotool; VORN_E2E_SHOTS names a folder for screenshots of what it saw."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2ebooks  # noqa: E402
from xdesktop import session, wait_until  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
ROLE = "vorn_password"
PASSWORD = "kitchen-secret-7"  # the role's password (tests/support/pgserver.py)


def server_folder():
    folder = e2ebooks.server_folder()
    if not folder:
        print("server_password: no PostgreSQL server for the tests (scripts/setup.sh --tests)")
        sys.exit(77)
    return folder


def new_book(folder, name):
    """A database of its own that the password role owns, holding the book vorn-newdb makes."""
    return e2ebooks.server_book(NEWDB, folder, name, owner=ROLE, password=PASSWORD)


def environment(desktop, root, pass_file):
    """Home and desktop folders of the test's own; PGPASSFILE names the pass file, or one that is
    not there, so that the user's own ~/.pgpass is never read."""
    folders = {name: os.path.join(root, name) for name in ("home", "config", "cache", "data", "state", "work")}
    for folder in folders.values():
        os.makedirs(folder)
    pass_path = os.path.join(folders["home"], "pgpass")
    if pass_file:
        with open(pass_path, "w", encoding="utf-8") as file:
            file.write(f"*:*:*:{ROLE}:{PASSWORD}\n")
        os.chmod(pass_path, 0o600)
    env = desktop.environment(HOME=folders["home"], XDG_CONFIG_HOME=folders["config"],
                              XDG_CACHE_HOME=folders["cache"], XDG_DATA_HOME=folders["data"],
                              XDG_STATE_HOME=folders["state"], PGPASSFILE=pass_path)
    env.pop("PGPASSWORD", None)
    return env, folders


def written_files(folders, before):
    for folder in folders.values():
        for place, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(place, name)
                if path not in before:
                    yield path


def assert_password_nowhere(process, folders, before):
    with open(f"/proc/{process.pid}/cmdline", "rb") as file:
        command_line = file.read()
    assert PASSWORD.encode() not in command_line, command_line
    for path in written_files(folders, before):
        with open(path, "rb") as file:
            assert PASSWORD.encode() not in file.read(), f"{path} holds the password"
    for folder in folders.values():
        for place, names, files in os.walk(folder):
            for name in names + files:
                assert not name.startswith("postgresql"), f"{os.path.join(place, name)}: the address made a path"


def password_window(desktop, process):
    """The password window: titled "Vorn" as the messages are, without their role."""
    def shown():
        assert process.poll() is None, f"vorn ended with status {process.returncode}\n{desktop.report()}"
        return [window for window in desktop.find("Vorn", pid=process.pid) if desktop.role(window) != "message"]

    return wait_until(shown, 60, "no password window")[0]


def shot(desktop, name):
    folder = os.environ.get("VORN_E2E_SHOTS")
    if folder:
        desktop.screenshot(os.path.join(folder, name))


def open_purchases_and_exit(desktop, process, main):
    desktop.activate(main)
    desktop.keys("alt+p", "u")
    purchases = desktop.wait_window("Purchase")
    shot(desktop, "server-purchases.png")
    desktop.activate(purchases)
    desktop.keys("alt+c")
    desktop.wait_gone("Purchase")
    assert not desktop.find("Vorn"), "a message came up\n" + desktop.report()
    desktop.exit_vorn(process, main)


def from_pass_file(desktop, root, address):
    env, folders = environment(desktop, root, pass_file=True)
    before = set(written_files(folders, set()))
    vorn, main = desktop.start_vorn([VORN, address], env=env, cwd=folders["work"])
    assert not [w for w in desktop.find("Vorn", pid=vorn.pid) if desktop.role(w) != "message"], "it asked"
    assert_password_nowhere(vorn, folders, before)
    open_purchases_and_exit(desktop, vorn, main)
    assert_password_nowhere_after(folders, before)


def assert_password_nowhere_after(folders, before):
    for path in written_files(folders, before):
        with open(path, "rb") as file:
            assert PASSWORD.encode() not in file.read(), f"{path} holds the password"


def typed_in_the_window(desktop, root, address):
    env, folders = environment(desktop, root, pass_file=False)
    before = set(written_files(folders, set()))
    vorn = desktop.start([VORN, address], env=env, cwd=folders["work"])
    window = password_window(desktop, vorn)
    desktop.activate(window)
    desktop.xdotool("type", "--delay", "40", PASSWORD)
    shot(desktop, "server-password-window.png")
    assert_password_nowhere(vorn, folders, before)
    desktop.keys("Return")
    main = desktop.wait_window("Vorn 1.0")  # the start-up screen hands over by itself
    assert_password_nowhere(vorn, folders, before)
    open_purchases_and_exit(desktop, vorn, main)
    assert_password_nowhere_after(folders, before)


def wrong_one_typed(desktop, root, address):
    env, folders = environment(desktop, root, pass_file=False)
    before = set(written_files(folders, set()))
    vorn = desktop.start([VORN, address], env=env, cwd=folders["work"])
    desktop.activate(password_window(desktop, vorn))
    desktop.xdotool("type", "--delay", "40", "not-" + PASSWORD)
    desktop.keys("Return")
    message = desktop.wait_message()
    shot(desktop, "server-password-refused.png")
    desktop.activate(message)
    desktop.keys("Return")
    try:
        status = vorn.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise AssertionError("vorn did not end after the refusal\n" + desktop.report()) from None
    assert status == 1, f"vorn ended with status {status}\n" + desktop.report()
    assert not desktop.find("Vorn 1.0"), "the main window came up"
    assert_password_nowhere_after(folders, before)


def main():
    folder = server_folder()
    cases = (from_pass_file, typed_in_the_window, wrong_one_typed)
    for number, case in enumerate(cases):
        address = new_book(folder, f"e2e_password_{os.getpid()}_{number}")
        with session("server_password", "psql") as desktop:
            case(desktop, desktop.folder, address)
    print(f"server_password: {len(cases)} passed, 0 failed")


if __name__ == "__main__":
    main()
