#!/usr/bin/env python3
"""The installed program: cmake --install into a fresh prefix, then the desktop entry's command
started under Xvfb and openbox with an empty home folder. It makes its data folder and a fresh
database, hands over on Enter, and every window of the menu opens from the keyboard and closes."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]


def main():
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            print(f"installed: {tool} is not installed (scripts/setup.sh --tests)")
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="vorn-installed-")
    processes = []
    try:
        prefix = os.path.join(root, "usr")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
        entry = open(os.path.join(prefix, "share/applications/vorn.desktop")).read()
        command = next(line.split("=", 1)[1] for line in entry.splitlines() if line.startswith("Exec="))
        assert os.path.exists(os.path.join(prefix, "share/icons/hicolor/scalable/apps/vorn.svg"))

        read, write = os.pipe()
        processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24"],
                                          pass_fds=(write,), stderr=subprocess.DEVNULL))
        os.close(write)
        home = os.path.join(root, "home")
        os.mkdir(home)
        env = dict(os.environ, DISPLAY=":" + os.read(read, 64).decode().strip(), HOME=home,
                   PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"])
        os.close(read)
        processes.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        vorn = subprocess.Popen([command], env=env, cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        processes.append(vorn)

        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)

        def wait_window(title, seconds=20):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                found = xdotool("search", "--onlyvisible", "--name", f"^{title}$").stdout.split()
                if found:
                    return found[0]
                time.sleep(0.1)
            raise AssertionError(f"no window {title!r}")

        def gone(title, seconds=10):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                if not xdotool("search", "--onlyvisible", "--name", f"^{title}$").stdout.split():
                    return
                time.sleep(0.1)
            raise AssertionError(f"window {title!r} did not close")

        wait_window("")
        time.sleep(0.3)
        xdotool("key", "Return")
        main_window = wait_window("Vorn 1.0")
        assert os.path.exists(os.path.join(home, "Vorn", "INVENTORY.MDB")), "no database in ~/Vorn"
        opened = []
        for title, keys in (("Purchase", ["alt+p", "u"]), ("RECIPES", ["alt+r", "e"]),
                            ("Personal Balance", ["alt+b", "o"]), ("Help about Vorn 1.0", ["alt+h", "u"]),
                            ("About Vorn 1.0", ["alt+h", "a"])):
            xdotool("windowactivate", "--sync", main_window)
            time.sleep(0.3)
            xdotool("key", "--delay", "80", *keys)
            window = wait_window(title)
            xdotool("windowactivate", "--sync", window)
            xdotool("key", "alt+F4")
            gone(title)
            opened.append(title)
        xdotool("windowactivate", "--sync", main_window)
        xdotool("key", "--delay", "80", "alt+f", "e")
        assert vorn.wait(timeout=10) == 0, vorn.stderr.read()
        print(f"installed: opened and closed {', '.join(opened)}")
        print("installed: 1 passed, 0 failed")
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
