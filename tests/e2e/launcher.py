#!/usr/bin/env python3
"""The desktop entry's launcher, vorn-desktop, as a desktop starts it: no terminal, whatever HOME,
umask and VORN_DATA_DIR are. A case that can go on opens the database in the data folder it
should, with the folder (and any made above it) readable by the user alone (0700) and the file and
its logs 0600; a case that cannot shows a message window (its words also go to standard error,
where the test reads them), ends with status 1 and makes nothing. The real script runs the real
program under Xvfb and openbox.
The cases that need a mount of their own skip where the machine allows none: each runs alone,
named on the command line, and ends with CTest's skip status (77) when it skipped; without a case
named, every other case runs.
Usage: launcher.py PATH/TO/packaging/vorn-desktop [CASE] (VORN_BINARY names the program)."""
import os
import pwd
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import require_tools, session, wait_until  # noqa: E402

SCRIPT = sys.argv[1]
CHOSEN = sys.argv[2] if len(sys.argv) > 2 else None
VORN = os.environ["VORN_BINARY"]
UNSET = None

# Made under the case's own root, before the launcher runs.
def home(root):
    os.mkdir(os.path.join(root, "home"))


def home_of_another_user(root):
    home(root)
    os.chown(os.path.join(root, "home"), 65534, 65534)


def vorn_is_a_file(root):
    home(root)
    with open(os.path.join(root, "home", "Vorn"), "w") as file:
        file.write("notes\n")


def dangling_link(root):
    home(root)
    os.mkdir(os.path.join(root, "home", "Vorn"))
    os.mkdir(os.path.join(root, "elsewhere"))
    os.symlink(os.path.join(root, "elsewhere", "taken.mdb"), os.path.join(root, "home", "Vorn", "INVENTORY.MDB"))


def work_folder(root):
    home(root)
    os.mkdir(os.path.join(root, "work"))


# Root writes anywhere and owns its home: a folder is made read-only, or the account's own home
# another user's, by a mount in a namespace of the case's own.
READ_ONLY = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 77; exec "$2"'
FOREIGN = 'mount -t tmpfs -o uid=65534,gid=65534 tmpfs "$1" || exit 77; exec "$2"'
ACCOUNT_HOME = pwd.getpwuid(os.geteuid()).pw_dir

# name, setup, environment ("{root}" is the case's folder; UNSET removes the variable), umask,
# mount (which, on what), then either the database expected (and folders that must have been
# made 0700) or the words of the refusal.
CASES = [
    ("home folder", home, {"HOME": "{root}/home"}, 0o022, None,
     "{root}/home/Vorn/INVENTORY.MDB", ["{root}/home/Vorn"]),
    ("umask 000", home, {"HOME": "{root}/home"}, 0o000, None,
     "{root}/home/Vorn/INVENTORY.MDB", ["{root}/home/Vorn"]),
    ("umask without the owner's write", home, {"HOME": "{root}/home"}, 0o277, None,
     "{root}/home/Vorn/INVENTORY.MDB", ["{root}/home/Vorn"]),
    ("HOME unset", home, {"HOME": UNSET, "XDG_DATA_HOME": "{root}/data"}, 0o022, None,
     "{root}/data/Vorn/INVENTORY.MDB", ["{root}/data", "{root}/data/Vorn"]),
    ("HOME empty", home, {"HOME": "", "XDG_DATA_HOME": "{root}/data"}, 0o022, None,
     "{root}/data/Vorn/INVENTORY.MDB", ["{root}/data", "{root}/data/Vorn"]),
    ("HOME another user's", home_of_another_user, {"HOME": "{root}/home", "XDG_DATA_HOME": "{root}/data"},
     0o022, None, "{root}/data/Vorn/INVENTORY.MDB", ["{root}/data/Vorn"]),
    ("VORN_DATA_DIR=-", work_folder, {"HOME": "{root}/home", "VORN_DATA_DIR": "-"}, 0o022, None,
     "{root}/work/-/INVENTORY.MDB", ["{root}/work/-"]),
    ("~/Vorn a file", vorn_is_a_file, {"HOME": "{root}/home"}, 0o022, None,
     None, ["/home/Vorn is a file, not a folder"]),
    ("mkdir failing", home, {"HOME": "{root}/home"}, 0o022, (READ_ONLY, "{root}/home"),
     None, ["The folder ", "/home/Vorn for your data cannot be made: Read-only file system"]),
    ("dangling link", dangling_link, {"HOME": "{root}/home"}, 0o022, None,
     None, ["INVENTORY.MDB is a symbolic link to ", "elsewhere/taken.mdb, which does not exist"]),
    ("no home anywhere", home, {"HOME": UNSET}, 0o022, (FOREIGN, ACCOUNT_HOME),
     None, ["Vorn cannot tell where to keep your data", "Set VORN_DATA_DIR"]),
]


class Skipped(Exception):
    """The case cannot run on this machine; the text says why."""


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def wait_message_or_end(desktop, process, seconds=30):
    """vorn's message window, or None once the launcher has ended without one."""
    def shown():
        found = [window for window in desktop.find("Vorn") if desktop.role(window) == "message"]
        if found:
            return found
        return process.poll() is not None and [None]

    return wait_until(shown, seconds, "no message window and the launcher still runs")[0]


def run_case(desktop, root, case):
    name, setup, changes, umask, mount, database, expected = case
    setup(root)
    env = {key: value for key, value in desktop.env.items()
           if key not in ("HOME", "VORN_DATA_DIR", "XDG_DATA_HOME")}
    # Whatever vorn keeps of its own (settings, caches) stays in the case's folder.
    env.update(XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=os.path.join(root, "cache"))
    for key, value in changes.items():
        if value is not UNSET:
            env[key] = value.format(root=root)
    bin_folder = os.path.join(root, "bin")
    os.mkdir(bin_folder)
    launcher = os.path.join(bin_folder, "vorn-desktop")
    shutil.copy(SCRIPT, launcher)
    os.symlink(VORN, os.path.join(bin_folder, "vorn"))
    env["PATH"] = bin_folder + os.pathsep + env.get("PATH", "")
    command = [launcher]
    if mount:
        command = ["unshare", "-m", "sh", "-c", mount[0], "sh", mount[1].format(root=root), launcher]
    cwd = os.path.join(root, "work") if os.path.isdir(os.path.join(root, "work")) else root
    errors = tempfile.TemporaryFile()
    options = dict(env=env, cwd=cwd, stderr=errors, preexec_fn=lambda: os.umask(umask))
    before_root = {path: os.path.lexists(path) for path in ("/Vorn", "/.local")}

    if database:
        process, main = desktop.start_vorn(command, **options)
        path = database.format(root=root)
        assert os.path.isfile(path), f"{name}: no database at {path}"
        for file in (path, path + "-wal", path + "-shm"):
            assert mode(file) == 0o600, f"{name}: {file} has mode {mode(file):o}"
        for folder in expected:
            folder = folder.format(root=root)
            assert mode(folder) == 0o700, f"{name}: {folder} has mode {mode(folder):o}"
        desktop.exit_vorn(process, main)
    else:
        process = desktop.start(command, **options)
        box = wait_message_or_end(desktop, process)
        if box is None and process.returncode == 77:
            raise Skipped("this machine allows no mount in a mount namespace of the test's own "
                          "(unshare -m needs root or user namespaces; a container may refuse it)")
        assert box, f"{name}: the launcher ended with {process.returncode} and showed nothing"
        desktop.activate(box)
        desktop.keys("Return")
        assert process.wait(timeout=60) == 1, f"{name}: exit status {process.returncode}"
        errors.seek(0)
        said = errors.read().decode()
        for words in expected:
            assert words in said, f"{name}: {words!r} not in the message {said!r}"
        made = [os.path.join(folder, file) for folder, _, files in os.walk(root) for file in files
                if file.startswith(("INVENTORY.MDB", "taken.mdb"))
                and not os.path.islink(os.path.join(folder, file))]
        assert not made, f"{name}: made {made}"
        if setup is vorn_is_a_file:
            assert open(os.path.join(root, "home", "Vorn")).read() == "notes\n"
    assert {path: os.path.lexists(path) for path in before_root} == before_root, f"{name}: made at /"
    print(f"launcher: {name}: passed")


def main():
    if CHOSEN:
        cases = [case for case in CASES if case[0] == CHOSEN]
        assert cases, f"launcher: no case named {CHOSEN!r}"
        require_tools("launcher", "unshare")
    else:
        cases = [case for case in CASES if not case[4]]
    failed = []
    skipped = []
    with session("launcher") as desktop:
        for case in cases:
            try:
                run_case(desktop, desktop.new_folder("vorn-launcher-case-"), case)
            except Skipped as reason:
                print(f"launcher: {case[0]}: skipped: {reason}")
                skipped.append(case[0])
            except AssertionError as error:
                print(f"launcher: FAIL: {error}")
                failed.append(case[0])
            # A program left running by a failed case must not answer for the next one.
            desktop.end_programs()
    print(f"launcher: {len(cases) - len(failed) - len(skipped)} passed, {len(failed)} failed, "
          f"{len(skipped)} skipped")
    sys.exit(1 if failed else 77 if skipped else 0)


if __name__ == "__main__":
    main()
