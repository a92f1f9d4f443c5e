#!/usr/bin/env python3
"""The About window opens centred on the main window, as the window manager (openbox) places and
frames them on a virtual X display, the first time and the second. Centres are compared from
xwininfo's inner areas: both windows wear the same title bar."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdesktop import session  # noqa: E402

VORN = os.environ["VORN_BINARY"]
NEWDB = os.environ["VORN_NEWDB"]
TOLERANCE = 3  # pixels: a frame's rounding, never a misplaced window


def centre(desktop, window):
    info = subprocess.run(["xwininfo", "-id", window], env=desktop.env, capture_output=True, text=True).stdout
    value = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return (value["Absolute upper-left X"] + value["Width"] / 2,
            value["Absolute upper-left Y"] + value["Height"] / 2)


def main():
    with session("about_centred", "xwininfo") as desktop:
        subprocess.run([NEWDB, os.path.join(desktop.folder, "INVENTORY.MDB")], check=True, capture_output=True)
        vorn, main_window = desktop.start_vorn([VORN], cwd=desktop.folder)
        for opening in ("first", "second"):
            desktop.activate(main_window)
            desktop.keys("alt+h", "a")
            about = desktop.wait_window("About Vorn 1.0")
            desktop.activate(about)
            owner_x, owner_y = centre(desktop, main_window)
            about_x, about_y = centre(desktop, about)
            assert abs(about_x - owner_x) <= TOLERANCE and abs(about_y - owner_y) <= TOLERANCE, (
                f"{opening} opening: About's centre {about_x, about_y}, the main window's {owner_x, owner_y}")
            desktop.keys("Escape")
            desktop.wait_gone("About Vorn 1.0")
            print(f"about_centred: {opening} opening centred at {about_x, about_y}")
        desktop.exit_vorn(vorn, main_window)
        print("about_centred: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
