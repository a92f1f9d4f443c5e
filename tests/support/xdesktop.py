"""A virtual desktop for end-to-end tests: an Xvfb display with the openbox window manager, and
helpers to find windows and press keys with xdotool."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def require_tools(script, *tools):
    """Ends the script with CTest's skip status (77) when a tool it needs is not installed."""
    for tool in tools:
        if not shutil.which(tool):
            print(f"{script}: {tool} is not installed (scripts/setup.sh --tests)")
            sys.exit(77)


class Desktop:
    def __init__(self):
        self.processes = []
        self.env = None
        self.failures = []
        for _ in range(5):
            if self._start_display():
                break
        else:
            raise AssertionError("no X display could be started:\n" + "\n".join(self.failures))
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        time.sleep(0.3)

    def _start_display(self):
        read, write = os.pipe()
        log = tempfile.TemporaryFile()
        # A screen width of its own tells this server from any other that answers on its number.
        width = 1280 + random.randint(1, 400)
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                                 f"{width}x1024x24"], pass_fds=(write,), stdout=log, stderr=log)
        os.close(write)
        # Xvfb writes the number, then a line break in a second write: read both before closing,
        # or the second write fails and the server stops.
        written = b""
        while not written.endswith(b"\n"):
            chunk = os.read(read, 64)
            if not chunk:
                break
            written += chunk
        number = written.decode().strip()
        os.close(read)
        if number:
            env = dict(os.environ, DISPLAY=":" + number)
            # A display left over by a killed server, or another server on the same number, can
            # refuse clients or answer in its place: check that this one answers.
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and xvfb.poll() is None:
                answer = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, text=True)
                if answer.returncode == 0 and answer.stdout.split() == [str(width), "1024"]:
                    self.env = env
                    self.processes.append(xvfb)
                    return True
                if answer.returncode == 0:
                    break  # another server answers on this number
                time.sleep(0.2)
        if xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait()
        log.seek(0)
        self.failures.append(f"display {number or '?'}: " + log.read().decode(errors="replace")[-400:])
        return False

    def start(self, command, **options):
        options.setdefault("env", self.env)
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        return process

    def start_vorn(self, command, **options):
        """Starts vorn, hands the start-up screen over with Enter; returns the process and the
        main window."""
        process = self.start(command, **options)
        self.wait_window("")  # the start-up screen has no title
        time.sleep(0.3)
        self.keys("Return")
        return process, self.wait_window("Vorn 1.0")

    def exit_vorn(self, process, main_window):
        """File > Exit from the main window; vorn must end with status 0."""
        self.activate(main_window)
        self.keys("alt+f", "e")
        assert process.wait(timeout=10) == 0, "vorn did not end cleanly on File > Exit"

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)

    def find(self, title):
        # xdotool gives up when a window vanishes during its search: the caller asks again.
        return self.xdotool("search", "--onlyvisible", "--name", f"^{title}$").stdout.split()

    def wait_window(self, title, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.find(title)
            if found:
                return found[0]
            time.sleep(0.1)
        raise AssertionError(f"no window {title!r}")

    def wait_gone(self, title, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.find(title):
                return
            time.sleep(0.1)
        raise AssertionError(f"window {title!r} did not close")

    def keys(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def clipboard(self):
        """The text on the display's clipboard (xclip)."""
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                              text=True).stdout

    def copy_current(self):
        """Ctrl+C in the focused window, then what it put on the clipboard."""
        self.keys("ctrl+c")
        time.sleep(0.3)
        return self.clipboard()

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        time.sleep(0.3)

    def close(self):
        # Terminate, not kill, so that the X server removes its socket and lock.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
