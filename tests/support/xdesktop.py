"""A virtual desktop for end-to-end tests: an Xvfb display with the openbox window manager, and
helpers to find windows and press keys with xdotool. A test runs inside session(), which sets the
desktop up and always takes it down again."""
import contextlib
import os
import random
import shutil
import signal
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


def accessible_objects(node, depth=0):
    """The node and everything below it on the accessibility bus (pyatspi), depth first."""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from accessible_objects(node.getChildAtIndex(i), depth + 1)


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


@contextlib.contextmanager
def session(script, *tools, accessibility=False):
    """The desktop a test runs on, with a folder of its own (desktop.folder): the tools it needs are
    checked first (CTest's skip status when one is missing), and with accessibility its D-Bus
    session gets an accessibility bus of its own. However the test ends, failed or stopped by
    SIGTERM, every program started on the display is ended, the display freed and the folders
    removed."""
    require_tools(script, "Xvfb", "openbox", "xdotool", "xprop", *tools)
    # A test stopped by SIGTERM (CTest's time-out, a user's kill) still takes its desktop down.
    stopped = signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    runtime = desktop = None
    try:
        runtime = accessibility_bus(script) if accessibility else None
        desktop = Desktop(script)
        desktop.open()
        yield desktop
    finally:
        if desktop:
            desktop.close()
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)
        signal.signal(signal.SIGTERM, stopped)


def accessibility_bus(script):
    """A private accessibility bus (see private_accessibility_bus) and pyatspi, or CTest's skip
    status where there is no D-Bus session or no pyatspi; returns the bus's runtime folder."""
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print(f"{script}: no D-Bus session (run it through dbus-run-session)")
        sys.exit(77)
    runtime = None
    try:
        runtime = private_accessibility_bus()
        import pyatspi  # noqa: F401
    except ImportError:
        if runtime:
            shutil.rmtree(runtime, ignore_errors=True)
        print(f"{script}: python3-pyatspi is not installed (scripts/setup.sh --tests)")
        sys.exit(77)
    return runtime


class Desktop:
    def __init__(self, script):
        self.server = []  # Xvfb and openbox
        self.processes = []  # what was started on them
        self.logs = {}  # process -> the file its standard error goes to
        self.folders = []
        self.env = None
        self.display = None  # the number of the Xvfb server, once it answers
        self.width = None
        self.failures = []
        self.folder = self.new_folder(f"vorn-{script}-")
        self.own = self.new_folder(f"vorn-{script}-settings-")  # the programs' settings and caches

    def open(self):
        for _ in range(5):
            if self._start_display():
                break
        else:
            raise AssertionError("no X display could be started:\n" + "\n".join(self.failures))
        log = tempfile.TemporaryFile()
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log,
                                   start_new_session=True)
        self.server.append(openbox)
        # A window manager that runs names its check window on the root window; windows mapped
        # before then are not framed, placed nor given the focus by it.
        def managing():
            if openbox.poll() is not None:
                log.seek(0)
                raise AssertionError(f"openbox ended with status {openbox.returncode}: "
                                     + log.read().decode(errors="replace")[-400:])
            return "window id" in self._xprop("-root", "_NET_SUPPORTING_WM_CHECK")

        wait_until(managing, 30, "openbox did not take the display")

    def new_folder(self, prefix):
        """A temporary folder, removed when the desktop closes."""
        folder = tempfile.mkdtemp(prefix=prefix)
        self.folders.append(folder)
        return folder

    def environment(self, locale=None, **more):
        """The display's environment with the given variables; with a locale, LANG and LC_ALL."""
        env = dict(self.env, **more)
        if locale:
            env.update(LANG=locale, LC_ALL=locale)
        return env

    def _start_display(self):
        read, write = os.pipe()
        log = tempfile.TemporaryFile()
        # A screen width of its own tells this server from any other that answers on its number.
        width = 1280 + random.randint(1, 400)
        # -noreset: the server would reset when its last client leaves (the check below), and a
        # client that comes during the reset, the window manager, finds no display.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset", "-screen", "0",
                                 f"{width}x1024x24"], pass_fds=(write,), stdout=log, stderr=log,
                                start_new_session=True)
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
            # Nothing the programs keep of their own (settings, caches) reaches the user's folders.
            env = dict(os.environ, DISPLAY=":" + number, XDG_CONFIG_HOME=os.path.join(self.own, "config"),
                       XDG_CACHE_HOME=os.path.join(self.own, "cache"))
            env.pop("QT_QPA_PLATFORM", None)
            env.pop("WAYLAND_DISPLAY", None)
            # A display left over by a killed server, or another server on the same number, can
            # refuse clients or answer in its place: check that this one answers.
            def answers():
                if xvfb.poll() is not None:
                    return "ended"
                answer = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, text=True)
                if answer.returncode != 0:
                    return None
                return "ours" if answer.stdout.split() == [str(width), "1024"] else "another"

            if wait_until_or_none(answers, 20) == "ours":
                self.env, self.display, self.width = env, number, width
                self.server.append(xvfb)
                return True
        self._end(xvfb)
        self._free_display(number)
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
        # A group of its own, ended as one (close): a launcher's or a shell's children go with it.
        options["start_new_session"] = True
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

    def _xprop(self, *args):
        return subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL).stdout

    def role(self, window):
        answer = self._xprop("-id", window, "WM_WINDOW_ROLE")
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

    def clipboard(self, binary=False):
        """The text on the display's clipboard (xclip); with binary, its bytes."""
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                              text=not binary, stdin=subprocess.DEVNULL).stdout

    def mark_clipboard(self):
        """Puts a text of its own on the clipboard and returns it: what a copy puts there next can
        be told from what was there before, even when both read the same."""
        marker = f"vorn-e2e-marker-{random.randrange(10**9)}"
        # -quiet keeps xclip in the foreground, where close() finds it; it ends by itself when
        # another program takes the clipboard.
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        self.processes.append(owner)
        owner.stdin.write(marker.encode())
        owner.stdin.close()
        wait_until(lambda: self.clipboard() == marker, 30, "xclip did not take the clipboard")
        return marker

    def copy(self, *keys, seconds=60, binary=False):
        """Presses the keys in the focused window, then returns what they put on the clipboard,
        once it is there."""
        marker = self.mark_clipboard()
        self.keys(*keys)
        unchanged = marker.encode() if binary else marker

        def copied():
            text = self.clipboard(binary)
            return [text] if text != unchanged else None  # a list: an empty copy is an answer too

        try:
            return wait_until(copied, seconds, f"{' '.join(keys)} put nothing on the clipboard")[0]
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.report()}") from None

    def copy_current(self, seconds=60):
        """Ctrl+C in the focused window, then what it put on the clipboard."""
        return self.copy("ctrl+c", seconds=seconds)

    def grab(self):
        """The screen's pixels, as raw RGB bytes."""
        return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                              capture_output=True, check=True, stdin=subprocess.DEVNULL).stdout

    def screenshot(self, path, unlike=None, seconds=60):
        """Saves the screen as a PNG file once what the last keys or click brought is painted: two
        grabs in a row alike, and unlike the grab given (taken before them), if one is."""
        previous = [None]

        def settled():
            pixels = self.grab()
            alike = pixels == previous[0] and pixels != unlike
            previous[0] = pixels
            return pixels if alike else None

        pixels = wait_until(settled, seconds, f"the screen was still changing for {path}")
        subprocess.run(["convert", "-size", f"{self.width}x1024", "-depth", "8", "rgb:-", path], input=pixels,
                       check=True, capture_output=True)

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

    def end_programs(self):
        """Ends every program started on the display, the window manager and the display kept."""
        for process in reversed(self.processes):
            self._end(process)
        self.processes = []

    def close(self):
        """Ends every program started here, frees the display and removes the folders; asked again,
        it does nothing."""
        self.end_programs()
        for process in reversed(self.server):
            self._end(process)
        self.server = []
        if self.display:
            self._free_display(self.display)
            self.display = None
        for log in self.logs.values():
            log.close()
        self.logs = {}
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)
        self.folders = []

    @staticmethod
    def _end(process):
        """Terminates the process, then kills it if it has not ended within 5 s; Terminate first, so
        that the X server removes its socket and lock. Every process here leads a group of its own
        (start_new_session): the whole group is signalled, so nothing it started outlives the test."""
        def signal_group(number):
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.killpg(process.pid, number)

        if process.poll() is None:
            signal_group(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                signal_group(signal.SIGKILL)
                process.wait()
            signal_group(signal.SIGKILL)  # what is left of the group once its leader has ended

    @staticmethod
    def _free_display(number):
        """Removes the lock and socket of a display whose server is gone but left them (killed)."""
        if not number:
            return
        lock = f"/tmp/.X{number}-lock"
        try:
            with open(lock) as file:
                owner = int(file.read().strip() or 0)
        except (OSError, ValueError):
            return
        if owner and not os.path.exists(f"/proc/{owner}"):
            for leftover in (lock, f"/tmp/.X11-unix/X{number}"):
                with contextlib.suppress(OSError):
                    os.remove(leftover)
