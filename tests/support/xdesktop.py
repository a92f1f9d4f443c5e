"""A virtual desktop for end-to-end tests: an Xvfb display with the openbox window manager, and
helpers to find windows and press keys with xdotool."""
import os
import subprocess
import time


class Desktop:
    def __init__(self):
        self.processes = []
        self.env = None
        for _ in range(5):
            if self._start_display():
                break
        else:
            raise AssertionError("no X display could be started")
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        time.sleep(0.3)

    def _start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                                pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = os.read(read, 64).decode().strip()
        os.close(read)
        env = dict(os.environ, DISPLAY=":" + number)
        # A display left over by a killed server can take the number and refuse clients: check.
        for _ in range(50):
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
                self.env = env
                self.processes.append(xvfb)
                return True
            time.sleep(0.1)
        xvfb.terminate()
        xvfb.wait()
        return False

    def start(self, command, **options):
        options.setdefault("env", self.env)
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        return process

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
