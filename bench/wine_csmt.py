#!/usr/bin/env python3
"""Click latency and CPU per click of torvix.exe under Wine with Direct3D's csmt off and on, side by side.

    python3 bench/wine_csmt.py [--build build/windows] [--rounds 8] [--clicks 40]

Needs a windows build (torvix.exe and the end-to-end driver) and runs on the end-to-end harness's sessions:
each round is a fresh game on its own Xvfb screen (1600 x 1200, the default board at 64 px a tile), started
with csmt=0 (as the template prefix has it) or csmt=1 (Wine's default). Rounds alternate off, on, on, off, ...
so that a machine whose load drifts weighs on both alike.

A click is pressed and released through XTest on a connection of this script's own, and timed from the press
to the first XDamage report of a frame in the client area over the clicked tile (the pressed picture on the
screen) and to the last one (the picture at rest, after the repaint). CPU per click is what every process of the round's Wine prefix
and its Xvfb spent (utime + stime from /proc) over the clicks, divided by their number. Left and right clicks
alternate on a corner tile, so the board only ever shows two states and no click can win.
"""

import argparse
import ctypes
import os
import select
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from harness import wine  # noqa: E402
from harness.wine import Config, processes_of_prefix, wait_until  # noqa: E402

QUIET_S = 0.3  # no damage for this long after a click's first frame: its last frame has been shown
TICKS = os.sysconf("SC_CLK_TCK")


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", XRectangle), ("geometry", XRectangle)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


class Screen:
    """One X connection: XTest input and XDamage reports of the root window (every window drawn on it)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xdamage = ctypes.CDLL("libXdamage.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        for library, names in ((self.x11, ("XPending", "XNextEvent", "XFlush", "XConnectionNumber",
                                           "XCloseDisplay")),
                               (self.xtst, ("XTestFakeButtonEvent", "XTestFakeMotionEvent")),
                               (self.xdamage, ("XDamageQueryExtension",))):
            for name in names:
                getattr(library, name).argtypes = None
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(f":{display}".encode()))
        if not self.display:
            raise RuntimeError(f"cannot open display :{display}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_event = event_base.value  # XDamageNotify is the extension's event 0
        root = self.x11.XDefaultRootWindow(self.display)
        self.xdamage.XDamageCreate(self.display, root, 0)  # XDamageReportRawRectangles
        self.fd = self.x11.XConnectionNumber(self.display)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def damage(self, quiet, wanted=lambda rect: True, timeout=10.0):
        """Damaged rectangles as (time, x, y, w, h): once one that wanted() takes has come, until none has come
        for `quiet` seconds; an empty list when none came within `timeout`."""
        found = []
        event = XEvent()
        started = time.monotonic()
        deadline = started + timeout
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == self.damage_event:
                    area = event.damage.area
                    found.append((time.monotonic(), area.x, area.y, area.width, area.height))
                    if any(wanted(r) for r in found):
                        deadline = time.monotonic() + quiet
            left = deadline - time.monotonic()
            if left <= 0:
                return found if any(wanted(r) for r in found) else []
            select.select([self.fd], [], [], left)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def click(self, button):
        self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        self.x11.XFlush(self.display)


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / TICKS


def frame_on_tile(rect, tile, client):
    """A damaged rectangle inside the client area that touches the tile: one of the game's own frames (a click
    also has Wine redraw the caption and menu bar, which this leaves out)."""
    _, x, y, w, h = rect
    inside = client[0] <= x and client[1] <= y and x + w <= client[2] and y + h <= client[3]
    return inside and x < tile[2] and tile[0] < x + w and y < tile[3] and tile[1] < y + h


def one_round(config, csmt, clicks, number):
    session = wine.Session(config, f"bench-csmt-{number}")
    try:
        session.start()
        user_reg = session.prefix / "user.reg"
        user_reg.write_text(user_reg.read_text().replace('"csmt"=dword:00000000', f'"csmt"=dword:{csmt:08x}'))
        session.launch()
        session.wait_window()
        info, _, board = session.read_board(20, 10)
        x, y = board.cell_centre(0, 0)
        half = board.tile_px // 2
        tile = (x - half, y - half, x + half, y + half)
        screen = Screen(session.display)
        try:
            # The pointer goes there first: Xvfb draws it in software, and its moves would count as damage.
            screen.move(x, y)
            screen.damage(QUIET_S, timeout=QUIET_S)
            pids = processes_of_prefix(session.prefix) + [session.xvfb.pid]
            first, last = [], []
            cpu_before = cpu_seconds(pids)
            for click in range(clicks):
                pressed = time.monotonic()
                screen.click(1 if click % 2 == 0 else 3)
                on_tile = lambda r: frame_on_tile(r, tile, info["client"])  # noqa: E731
                seen = [r for r in screen.damage(QUIET_S, on_tile) if on_tile(r)]
                if not seen:
                    raise RuntimeError(f"click {click} drew nothing on the tile (csmt={csmt})")
                first.append(seen[0][0] - pressed)
                last.append(seen[-1][0] - pressed)
            cpu = (cpu_seconds(pids) - cpu_before) / clicks
        finally:
            screen.close()
        session.wait_menu_text(f"Moves: {clicks}")
        return first, last, cpu
    finally:
        session.teardown()
        session.discard(keep_prefix=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--build", type=Path, default=root / "build" / "windows")
    parser.add_argument("--rounds", type=int, default=8, help="rounds in all, half of them with csmt on")
    parser.add_argument("--clicks", type=int, default=40, help="clicks per round")
    options = parser.parse_args()
    build = options.build.resolve()
    config = Config(build / "win" / "torvix.exe", build / "tests" / "e2e" / "torvix_e2e_driver.exe",
                    build / "tests" / "e2e" / "work", "x86_64-w64-mingw32-objdump")
    wine.prepare_template(config.work)

    results = {0: ([], [], []), 1: ([], [], [])}
    for number in range(options.rounds):
        csmt = (0, 1, 1, 0)[number % 4]
        first, last, cpu = one_round(config, csmt, options.clicks, number)
        results[csmt][0].extend(first)
        results[csmt][1].extend(last)
        results[csmt][2].append(cpu)
        print(f"round {number}: csmt={csmt} first frame median {statistics.median(first) * 1000:.1f} ms, "
              f"last frame median {statistics.median(last) * 1000:.1f} ms, CPU {cpu * 1000:.1f} ms per click",
              flush=True)

    print(f"\n{'':28}{'csmt=0':>10}{'csmt=1':>10}{'0 / 1':>8}")
    rows = (("first frame, median ms", 0, statistics.median, 1000),
            ("first frame, 90th pct ms", 0, lambda v: statistics.quantiles(v, n=10)[-1], 1000),
            ("last frame, median ms", 1, statistics.median, 1000),
            ("CPU per click, median ms", 2, statistics.median, 1000))
    for label, index, measure, scale in rows:
        off, on = measure(results[0][index]) * scale, measure(results[1][index]) * scale
        print(f"{label:28}{off:10.1f}{on:10.1f}{off / on:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
