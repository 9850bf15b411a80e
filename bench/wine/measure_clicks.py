#!/usr/bin/env python3
"""Click cost under Wine: click -> settled picture seen from the X server, and CPU per click, for torvix.exe
builds and a bare Direct2D window of the same client size, run interleaved.

    python3 bench/wine/measure_clicks.py --exe before=OLD/torvix.exe --exe after=build/windows/win/torvix.exe \\
        --reference build/windows/bench/wine/reference_window.exe \\
        --driver build/windows/tests/e2e/torvix_e2e_driver.exe --work /tmp/clicks [--clicks 8] [--rounds 2]

Every run gets a session of the end-to-end harness (a copy of its template prefix, its own Xvfb screen large
enough for the board, a silent sound device). With --cursor the keyboard cursor is measured instead, in one session per build and board: a click with
the outline hidden (C), an arrow key that moves the shown outline one cell (A), and a click while the outline
is shown (O), interleaved, so that A / C and O / C are ratios of one run.

The game starts from a settings header that asks for the board
size and tile size, with sound off; the reference window draws a bitmap of the same size into a client of the
same size, and redraws one tile's rectangle through a clip (B) or the whole client (F) per click.

A click is a real button press through XTest. Its latency runs from the press to the last damage the X server
reports for the screen (XDamage on the root window) before a quiet spell; its CPU is what every thread of the
session's processes (the program, wineserver, the desktop and Xvfb) spent meanwhile, from
/proc/PID/task/TID/schedstat. Each figure is the median over the clicks of all rounds; the first click of a run
is a warm-up and not counted.
"""

import argparse
import contextlib
import ctypes
import select
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from harness import wine  # noqa: E402
from harness.wine import Config, processes_of_prefix, wait_until  # noqa: E402

BOARDS = {  # name: (tiles wide, tiles high, on-screen tile px)
    "20x10": (20, 10, 64),
    "64x64": (64, 64, 32),
    "127x127": (127, 127, 32),
}
# No damage for this long after a click: the picture has settled. A whole frame of a large client takes the
# software rasteriser over a second, and its damage arrives only when it is done, so the wait grows with the
# client's pixels.
QUIET_BASE_S = 0.6
QUIET_PER_PIXEL_S = 1 / 12e6
FRAME_ROOM = 200  # screen beyond the client for the window frame and menu bar


class Damage:
    """XDamage on the root window of one display, with XTest for the clicks."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xd = ctypes.CDLL("libXdamage.so.1")
        self.xt = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        for name in ("XPending", "XConnectionNumber", "XFlush", "XCloseDisplay"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.c_int)]
        self.xd.XDamageCreate.restype = ctypes.c_ulong
        self.xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.dpy = self.x.XOpenDisplay(f":{display}".encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display :{display}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self.xd.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.notify = base.value  # XDamageNotify is the extension's first event
        self.xd.XDamageCreate(self.dpy, self.x.XDefaultRootWindow(self.dpy), 0)  # raw rectangles
        self.event = ctypes.create_string_buffer(192)
        self.fd = self.x.XConnectionNumber(self.dpy)

    def settle(self, quiet, limit=60.0):
        """Waits until no damage has come for `quiet` seconds; returns when the last damage came, or None."""
        last, deadline = None, time.monotonic() + limit
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, self.event)
                if struct.unpack_from("i", self.event)[0] == self.notify:
                    last = time.monotonic()
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready and not self.x.XPending(self.dpy):
                return last
        raise RuntimeError("the screen never settled")

    def move(self, x, y):
        self.xt.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x.XFlush(self.dpy)

    def click(self):
        """Presses and releases the left button where the pointer is; returns the time of the press."""
        pressed = time.monotonic()
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x.XFlush(self.dpy)
        return pressed

    def key(self, name):
        """Presses and releases a key (an X keysym name such as "Right"); returns the time of the press."""
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        pressed = time.monotonic()
        self.xt.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xt.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x.XFlush(self.dpy)
        return pressed

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def cpu_ns(pids):
    """CPU time every thread of these processes has used so far, in nanoseconds."""
    total = 0
    for pid in pids:
        for task in Path(f"/proc/{pid}/task").glob("*"):
            try:
                total += int((task / "schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # a thread that ended meanwhile
    return total


def settings_header(wide, high, tile_px):
    """The game's 16-byte settings header: sound off, integer scaling on, this board and tile size."""
    return b"TRVX" + struct.pack("<HBBBBBIB", 1, 127, 127, 0, wide, high, tile_px, 1)


def click_points(origin, wide, high, tile_px, count):
    """Screen points at the centres of cells spread over the board, the same for every program."""
    step_x, step_y = max(wide // 5, 1), max(high // 3, 1)
    cells = [((1 + i * step_x) % wide, (1 + i * step_y) % high) for i in range(count)]
    return [(origin[0] + c * tile_px + tile_px // 2, origin[1] + r * tile_px + tile_px // 2) for c, r in cells]


def launch_game(session, wide, high, tile_px):
    """Starts the game in the session on a board of this size and tile size; returns its client's origin."""
    documents = session.documents()
    documents.mkdir(parents=True, exist_ok=True)
    (documents / "Torvix.sav").write_bytes(settings_header(wide, high, tile_px))
    session.launch()
    info = wait_until("the game's window at the board's size", lambda: (w := session.window()) and w[
        "visible"] and w["client"][2] - w["client"][0] == wide * tile_px and w, 60)
    return info["client"][:2]


@contextlib.contextmanager
def watching(session, width, height):
    """The session's screen once it is still, with what to time on it: (damage, pids, quiet)."""
    damage = Damage(session.display)
    quiet = QUIET_BASE_S + width * height * QUIET_PER_PIXEL_S
    try:
        damage.settle(quiet * 2)
        yield damage, [session.xvfb.pid, *processes_of_prefix(session.prefix)], quiet
    finally:
        damage.close()


def timed(damage, pids, quiet, act):
    """What act() costs once the screen is still: (latency s, CPU s), or None when it showed nothing."""
    damage.settle(quiet)
    before = cpu_ns(pids)
    started = act()
    last = damage.settle(quiet)
    used = cpu_ns(pids) - before
    return None if last is None else (last - started, used / 1e9)


def run_program(config, label, board, reference_mode, clicks):
    """One session of one program: its clicks as (latency s, CPU s) pairs, the warm-up left out."""
    wide, high, tile_px = board
    width, height = wide * tile_px, high * tile_px
    session = wine.Session(config, f"clicks-{label}-{wide}x{high}", screen=(width + FRAME_ROOM, height + FRAME_ROOM))
    try:
        session.start()
        if reference_mode:
            session.game = subprocess.Popen(
                ["wine", str(config.exe), str(width), str(height), str(wide), str(high), reference_mode],
                env=session.env, cwd=session.dir, stdin=subprocess.DEVNULL, stdout=session.log, stderr=session.log)
            origin = (0, 0)
            time.sleep(0.5)
            session.check_running()
        else:
            origin = launch_game(session, wide, high, tile_px)
        with watching(session, width, height) as (damage, pids, quiet):
            results = []
            for index, (x, y) in enumerate(click_points(origin, wide, high, tile_px, clicks + 1)):
                damage.move(x, y)
                got = timed(damage, pids, quiet, damage.click)
                if index and got:
                    results.append(got)
            return results
    finally:
        session.teardown()
        session.discard(keep_prefix=False)


def run_cursor(config, label, board, clicks):
    """One session of one game build: per kind (C a click, A an arrow key moving the outline, O a click while
    the outline is shown) its (latency s, CPU s) pairs, interleaved, the first round a warm-up."""
    wide, high, tile_px = board
    width, height = wide * tile_px, high * tile_px
    session = wine.Session(config, f"cursor-{label}-{wide}x{high}", screen=(width + FRAME_ROOM, height + FRAME_ROOM))
    samples = {"C": [], "A": [], "O": []}
    try:
        session.start()
        origin = launch_game(session, wide, high, tile_px)
        with watching(session, width, height) as (damage, pids, quiet):

            def measure(kind, index, act):
                got = timed(damage, pids, quiet, act)
                if index and got:
                    samples[kind].append(got)

            points = click_points(origin, wide, high, tile_px, 2 * (clicks + 1))
            for index in range(clicks + 1):
                plain, shown = points[2 * index], points[2 * index + 1]
                damage.move(*plain)
                measure("C", index, damage.click)  # the outline is hidden: the last click hid it
                damage.key("Home")  # shows the outline on the source, untimed
                damage.settle(quiet)
                measure("A", index, lambda: damage.key("Right" if index % 2 == 0 else "Left"))
                damage.move(*shown)
                measure("O", index, damage.click)
            return samples
    finally:
        session.teardown()
        session.discard(keep_prefix=False)


def main_cursor(options, games, boards):
    work = options.work.resolve()
    samples = {(board, label, kind): [] for board in boards for label, _ in games for kind in "CAO"}
    for round_index in range(options.rounds):
        for board in boards:
            for label, path in games:
                config = Config(path, options.driver.resolve(), work, "x86_64-w64-mingw32-objdump")
                got = run_cursor(config, label, BOARDS[board], options.clicks)
                for kind, pairs in got.items():
                    samples[(board, label, kind)].extend(pairs)
                    print(f"round {round_index + 1} {board} {label} {kind}: " + ", ".join(
                        f"{latency * 1000:.1f} ms/{cpu * 1000:.0f} ms" for latency, cpu in pairs), flush=True)
    print()
    print("| board | build | C click → picture, CPU | A arrow key | O click, outline shown | A ÷ C | O ÷ C |")
    print("|---|---|---|---|---|---|---|")
    for board in boards:
        for label, _ in games:
            medians = {}
            for kind in "CAO":
                got = samples[(board, label, kind)]
                medians[kind] = (statistics.median(s[0] for s in got), statistics.median(s[1] for s in got)) \
                    if got else (float("nan"), float("nan"))
            cells = [f"{medians[k][0] * 1000:.1f} ms, {medians[k][1] * 1000:.0f} ms" for k in "CAO"]
            c = medians["C"]
            ratios = [f"{medians[k][0] / c[0]:.2f} / {medians[k][1] / c[1]:.2f}" for k in "AO"]
            print(f"| {board} | {label} | " + " | ".join(cells + ratios) + " |")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", action="append", required=True, help="LABEL=PATH of a torvix.exe build")
    parser.add_argument("--reference", type=Path, help="the bare Direct2D window; not needed with --cursor")
    parser.add_argument("--cursor", action="store_true", help="time the keyboard cursor's outline against clicks")
    parser.add_argument("--driver", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--boards", default=",".join(BOARDS))
    parser.add_argument("--clicks", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=2)
    options = parser.parse_args()
    work = options.work.resolve()
    games = [(label, Path(path).resolve()) for label, path in (e.split("=", 1) for e in options.exe)]
    if options.cursor:
        return main_cursor(options, games, options.boards.split(","))
    if not options.reference:
        parser.error("--reference is needed to time clicks")
    programs = [*((label, path, None) for label, path in games),
                ("B", options.reference.resolve(), "tile"), ("F", options.reference.resolve(), "whole")]
    boards = options.boards.split(",")
    samples = {(board, label): [] for board in boards for label, _, _ in programs}
    for round_index in range(options.rounds):
        for board in boards:
            for label, path, mode in programs:
                config = Config(path, options.driver.resolve(), work, "x86_64-w64-mingw32-objdump")
                got = run_program(config, label, BOARDS[board], mode, options.clicks)
                samples[(board, label)].extend(got)
                print(f"round {round_index + 1} {board} {label}: " + ", ".join(
                    f"{latency * 1000:.1f} ms/{cpu * 1000:.0f} ms" for latency, cpu in got), flush=True)

    print()
    labels = [label for label, _, _ in programs]
    print("| board | " + " | ".join(f"{label} click → picture, CPU" for label in labels) + " | " +
          " | ".join(f"{label} ÷ B" for label, _ in games) + " |")
    print("|" + "---|" * (1 + len(labels) + len(games)))
    for board in boards:
        medians = {}
        for label in labels:
            got = samples[(board, label)]
            medians[label] = (statistics.median(s[0] for s in got), statistics.median(s[1] for s in got)) if got \
                else (float("nan"), float("nan"))
        cells = [f"{m[0] * 1000:.1f} ms, {m[1] * 1000:.0f} ms" for m in (medians[label] for label in labels)]
        b = medians["B"]
        ratios = [f"{medians[label][0] / b[0]:.1f} / {medians[label][1] / b[1]:.1f}" for label, _ in games]
        print(f"| {board} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
