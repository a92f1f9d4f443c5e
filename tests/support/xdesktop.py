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


def private_accessibility_bus():
    """Gives the accessibility bus of this D-Bus session a runtime folder of its own, before
    anything starts it, and returns the folder (removed by the caller). Without XDG_RUNTIME_DIR
    every session's bus listens on the same socket under ~/.cache/at-spi: a second test running
    at the same time takes it over, and vorn, given that address, registers with the other test's
    bus, where this one never sees it."""
    from gi.repository import Gio, GLib  # python3-gi, which python3-pyatspi brings
    folder = tempfile.mkdtemp(prefix="vorn-runtime-")
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": folder},)),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    os.environ["XDG_RUNTIME_DIR"] = folder
    return folder


def wait_until(check, seconds, what):
    """Asks check() again until it gives something true, which is returned; a machine under load
    may take long, so the time is an upper bound, never a wait of its own."""
    deadline = time.monotonic() + seconds
    while True:
        found = check()
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} (waited {seconds} s)")
        time.sleep(0.1)


def wait_until_or_none(check, seconds):
    """As wait_until, but None when the time is up."""
    try:
        return wait_until(check, seconds, "")
    except AssertionError:
        return None


class Desktop:
    def __init__(self):
        self.processes = []
        self.logs = {}  # process -> the file its standard error goes to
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
        options.setdefault("stdin", subprocess.DEVNULL)
        options.setdefault("stdout", subprocess.DEVNULL)
        log = None
        if "stderr" not in options:
            # Kept for the report of a window that never came: a program that ended says why.
            log = options["stderr"] = tempfile.TemporaryFile()
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        if log:
            self.logs[process] = log
        return process

    def start_vorn(self, command, **options):
        """Starts vorn and hands the start-up screen over with Enter once it has the focus (it
        hands over by itself a moment later if the key comes too late); returns the process and
        the main window."""
        process = self.start(command, **options)
        # The start-up screen has no title (nor have windows of the window manager: it is the one
        # of this process). On a loaded machine its time may be up by the time it is seen.
        def shown():
            if process.poll() is not None or self.find("Vorn 1.0"):
                return ["handed over"]
            return self.find("", pid=process.pid)

        try:
            splash = wait_until(shown, 60, "no start-up screen")[0]
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None
        if splash != "handed over":
            try:
                self.activate(splash, seconds=5)
                self.keys("Return")
            except AssertionError:
                pass  # gone already: it handed over by itself
        return process, self.wait_window("Vorn 1.0")

    def exit_vorn(self, process, main_window):
        """File > Exit from the main window; vorn must end with status 0."""
        self.activate(main_window)
        self.keys("alt+f", "e")
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise AssertionError("vorn did not end on File > Exit\n" + self.report()) from None
        assert status == 0, f"vorn ended with status {status} on File > Exit\n" + self.report()

    def report(self):
        """What the desktop shows and how its programs are, for a failure's message."""
        lines = []
        for window in self.xdotool("search", "--onlyvisible", "--name", ".").stdout.split():
            lines.append(f"  window {window}: {self.xdotool('getwindowname', window).stdout.strip()!r} "
                         f"(role {self.role(window)!r})")
        lines.append(f"  focus on {self.focused()}")
        for process, log in self.logs.items():
            state = "running" if process.poll() is None else f"ended with status {process.returncode}"
            lines.append(f"  {os.path.basename(str(process.args[0]))}: {state}")
            log.seek(0)
            told = log.read().decode(errors="replace").strip()
            if told:
                lines.append("    " + told[-1500:].replace("\n", "\n    "))
        return "\n".join(lines)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)

    def find(self, title, pid=None):
        # xdotool gives up when a window vanishes during its search: the caller asks again.
        where = ["--all", "--pid", str(pid)] if pid else []
        return self.xdotool("search", "--onlyvisible", *where, "--name", f"^{title}$").stdout.split()

    def role(self, window):
        answer = subprocess.run(["xprop", "-id", window, "WM_WINDOW_ROLE"], env=self.env, capture_output=True,
                                text=True, stdin=subprocess.DEVNULL).stdout
        return answer.split('"')[1] if answer.count('"') >= 2 else ""

    def wait_message(self, seconds=60, answered=()):
        """The message window vorn shows next ("Vorn", role "message"): a progress window of the
        same title that comes first, under load, or a message just answered and not yet gone,
        is passed over."""
        def message():
            return [window for window in self.find("Vorn") if window not in answered and self.role(window) == "message"]

        try:
            return wait_until(message, seconds, "no message window")[0]
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None

    def answer_message(self, key, seconds=60):
        """Waits for vorn's next message, answers it with the key and waits until it has gone;
        returns the window it was."""
        box = self.wait_message(seconds)
        self.activate(box)
        self.keys(key)
        try:
            wait_until(lambda: box not in self.find("Vorn"), seconds, f"the message did not close on {key}")
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None
        return box

    def focused(self):
        return self.xdotool("getwindowfocus").stdout.strip()

    def wait_window(self, title, seconds=60):
        try:
            return wait_until(lambda: self.find(title), seconds, f"no window {title!r}")[0]
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None

    def wait_gone(self, title, seconds=60):
        try:
            wait_until(lambda: not self.find(title), seconds, f"window {title!r} did not close")
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None

    def keys(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def clipboard(self):
        """The text on the display's clipboard (xclip)."""
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL).stdout

    def mark_clipboard(self):
        """Puts a text of its own on the clipboard and returns it: what a copy puts there next can
        be told from what was there before, even when both read the same."""
        marker = f"vorn-e2e-marker-{random.randrange(10**9)}"
        # -quiet keeps xclip in the foreground, where close() finds it; it ends by itself when
        # another program takes the clipboard.
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(owner)
        owner.stdin.write(marker.encode())
        owner.stdin.close()
        wait_until(lambda: self.clipboard() == marker, 30, "xclip did not take the clipboard")
        return marker

    def copy_current(self, seconds=60):
        """Ctrl+C in the focused window, then what it put on the clipboard (once it is there)."""
        marker = self.mark_clipboard()
        self.keys("ctrl+c")
        deadline = time.monotonic() + seconds
        while True:
            text = self.clipboard()
            if text != marker:
                return text
            if time.monotonic() > deadline:
                raise AssertionError(f"Ctrl+C put nothing on the clipboard (waited {seconds} s)\n" + self.report())
            time.sleep(0.1)

    def activate(self, window, seconds=60):
        """Asks the window manager to activate the window and waits until the window has the
        keyboard's focus: keys pressed before then go to the window that had it. The request is
        made again while the focus has not come (a window just mapped may not take it yet)."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                subprocess.run(["xdotool", "windowactivate", "--sync", window], env=self.env, capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=5)
            except subprocess.TimeoutExpired:
                pass  # --sync waits for ever on a window that will not be activated
            focus = wait_until_or_none(lambda: self.focused() == window, 2)
            if focus:
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"window {window} did not get the focus (waited {seconds} s)\n"
                                     + self.report())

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
