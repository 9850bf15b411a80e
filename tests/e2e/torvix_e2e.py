#!/usr/bin/env python3
"""End-to-end tests: torvix.exe runs under Wine in its own X server and is checked the way a player sees it.

Run by CTest (tests/e2e/CMakeLists.txt), or by hand:
    python3 torvix_e2e.py --exe build/windows/win/torvix.exe --driver build/windows/tests/e2e/torvix_e2e_driver.exe \
        --work build/windows/tests/e2e/work [--prepare-template] [unittest arguments, e.g. FreshStartTest -v]

Each case gets a copy of one template Wine prefix, its own HOME, its own Xvfb display and a silent (or
recording) ALSA device; whatever happens, the case ends with every process it started gone. Screenshots of a
case are kept in WORK/cases/<case>/shots, and a failed case keeps its prefix there too.

A new case: subclass GameTestCase, call self.start_game() (screen=(w, h), capture_sound=True), drive the game
through the session -- read_board() for what the board shows, click() for real mouse clicks at screen points,
command() for menu commands, wait_menu_text() for the move counter, save_file() for the save file -- and check
with the GameAssertions helpers.
"""

import argparse
import atexit
import collections
import dataclasses
import fcntl
import hashlib
import json
import math
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

# ----------------------------------------------------------------------------------------------------------------
# Configuration


@dataclasses.dataclass
class Config:
    exe: Path
    driver: Path
    work: Path
    objdump: str


CONFIG: Config | None = None

# Why Managed=N rather than a virtual desktop (both tried here, Xvfb with no window manager):
# - Both draw the frame, caption and menu bar, put screen coordinates 1:1 on the X root (xdotool clicks at
#   driver-reported points land, menus open, alt+F4 arrives), report the whole screen as the work area, and end
#   the game ~30 ms after WM_CLOSE; screenshots of the two look the same apart from the backdrop.
# - A virtual desktop's size is fixed in the prefix's registry, so a case that needs another monitor (one too
#   small for the default board) would need a template of its own. With Managed=N the work area is the Xvfb
#   screen, which each case chooses.
WINE_REGISTRY = (
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
    '"Managed"="N"\r\n'
)
# Bump when the template recipe changes, so prefixes made by an older recipe are rebuilt.
TEMPLATE_RECIPE = "3"
# Mono and Gecko would take minutes to install and the game needs neither; without the debugger a crash ends
# the process (exit status 5 for an access violation) instead of hanging the case.
DLL_OVERRIDES = "mscoree,mshtml=;winedbg.exe=d"

DEFAULT_SCREEN = (1600, 1200)  # room for the default board at 64 px per tile, so the 2x scale path is shown
CASE_BUDGET_S = 90  # one test method, including its session; CTest's TIMEOUT sits above this

# ----------------------------------------------------------------------------------------------------------------
# Waiting and processes


class CaseTimeout(Exception):
    """The whole case ran over its budget."""


class Terminated(Exception):
    """CTest or a user asked the harness to stop; raised inside the running case so its teardown runs."""


_terminated = False
_tearing_down = 0  # while a teardown runs, a stop request only marks the run as stopped


def _on_terminate(signum, frame):
    global _terminated
    _terminated = True
    if not _tearing_down:
        raise Terminated(f"signal {signum}")


def _on_alarm(signum, frame):
    raise CaseTimeout(f"case ran over its budget of {CASE_BUDGET_S} s")


def wait_until(what, probe, timeout, interval=0.05):
    """Poll probe() until it returns something true; its value is returned, or the wait fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:.1f} s waiting for {what}; last seen: {value!r}")
        time.sleep(interval)


def process_start_time(pid):
    """The kernel's start tick of a process, which tells a live owner from a reused pid; None when gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return stat.rsplit(")", 1)[1].split()[19]


def processes_of_prefix(prefix):
    """Pids of every process (wineserver, services, explorer, the game) running in one Wine prefix."""
    needle = f"WINEPREFIX={prefix}\0".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            environ = (entry / "environ").read_bytes()
        except OSError:
            continue
        if needle in environ:
            found.append(int(entry.name))
    return found


def kill_pids(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def stop_process(process, timeout=3.0):
    """Ends a child we started: politely first, then by force; always reaped."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout)


# ----------------------------------------------------------------------------------------------------------------
# Pictures

BLACK = (0, 0, 0)
GREY = (128, 128, 128)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
YELLOW = (255, 255, 0)
BLUE = (0, 0, 255)
PALETTE = {BLACK: "black", GREY: "grey", RED: "red", GREEN: "green", YELLOW: "yellow", BLUE: "blue"}


class Image:
    """An RGB picture in screen coordinates: origin says where its top-left pixel sits on the screen."""

    def __init__(self, width, height, data, origin=(0, 0)):
        assert len(data) == width * height * 3, "pixel data does not match the size"
        self.width, self.height, self.data, self.origin = width, height, bytes(data), origin

    @classmethod
    def from_ppm(cls, blob):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        if not match or int(match.group(3)) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, blob[match.end() : match.end() + width * height * 3])

    def crop(self, rect):
        """The part inside a screen rectangle (left, top, right, bottom), clipped to the picture."""
        ox, oy = self.origin
        left, top = max(rect[0] - ox, 0), max(rect[1] - oy, 0)
        right, bottom = min(rect[2] - ox, self.width), min(rect[3] - oy, self.height)
        if right <= left or bottom <= top:
            return Image(0, 0, b"", (left + ox, top + oy))
        stride = self.width * 3
        rows = [self.data[y * stride + left * 3 : y * stride + right * 3] for y in range(top, bottom)]
        return Image(right - left, bottom - top, b"".join(rows), (left + ox, top + oy))

    def colours(self):
        data = self.data
        return collections.Counter(zip(data[0::3], data[1::3], data[2::3]))

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[y * stride : (y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b"")
        )


# Each channel rounded to none, half or full: the tile colours stay apart, and a blended pixel of a picture
# reduced by a fraction goes to the tile colour it mostly is.
LEVELS = bytes(0 if v < 64 else 1 if v < 192 else 2 for v in range(256))


def colour_code(colour):
    return LEVELS[colour[0]] * 9 + LEVELS[colour[1]] * 3 + LEVELS[colour[2]]


CODES = {colour_code(colour): colour for colour in PALETTE}


class ColourCodes:
    """One byte per pixel naming its rounded colour, so counting colours in a rectangle runs at C speed."""

    def __init__(self, image):
        self.width, self.height, self.origin = image.width, image.height, image.origin
        size = image.width * image.height
        # Each plane is a big number with one digit (byte) per pixel; no digit overflows, so whole planes add.
        red, green, blue = (int.from_bytes(image.data[c::3].translate(LEVELS), "big") for c in range(3))
        self.codes = (red * 9 + green * 3 + blue).to_bytes(size, "big") if size else b""

    def row(self, y):
        return self.codes[y * self.width : (y + 1) * self.width]

    def count(self, rect):
        """Tile colours in a screen rectangle, each pixel counted as its rounded colour."""
        left, top = max(rect[0] - self.origin[0], 0), max(rect[1] - self.origin[1], 0)
        right, bottom = min(rect[2] - self.origin[0], self.width), min(rect[3] - self.origin[1], self.height)
        counts = collections.Counter()
        for y in range(top, bottom):
            row = self.codes[y * self.width + left : y * self.width + right]
            for code, colour in CODES.items():
                counts[colour] += row.count(code)
        return counts


def channel_mask(image, channel, low, high):
    """Per row, a bytes of 0/1 telling which pixels have the given channel within [low, high]."""
    table = bytes(1 if low <= v <= high else 0 for v in range(256))
    stride = image.width * 3
    return [image.data[y * stride + channel : (y + 1) * stride : 3].translate(table) for y in range(image.height)]


def runs(flags):
    """(start, end) of each run of 1s in a bytes of 0/1."""
    return [(m.start(), m.end()) for m in re.finditer(b"\x01+", flags)]


def last_text(image, word_gap=8):
    """The rightmost piece of text in a strip of menu bar, as rows of 0/1 (dark or not), trimmed to its ink.

    Menu bars are drawn in greys with dark text, so the green channel alone tells ink from background. Letters
    and the spaces of one item sit closer together than word_gap; the items of a bar are further apart.
    """
    ink = channel_mask(image, 1, 0, 127)
    columns = 0
    for flags in ink:
        columns |= int.from_bytes(flags, "big")
    spans = runs(columns.to_bytes(image.width, "big")) if image.width else []
    if not spans:
        return ()
    start, end = spans[-1]
    for left, right in reversed(spans[:-1]):
        if start - right >= word_gap:
            break
        start = left
    rows = [flags[start:end] for flags in ink]
    inked = [y for y, row in enumerate(rows) if b"\x01" in row]
    return tuple(rows[inked[0] : inked[-1] + 1])


# ----------------------------------------------------------------------------------------------------------------
# Reading the board from a screenshot

LINK_N, LINK_E, LINK_S, LINK_W = 1, 2, 4, 8
DIRECTIONS = ((0, -1, LINK_N), (1, 0, LINK_E), (0, 1, LINK_S), (-1, 0, LINK_W))
OPPOSITE = {LINK_N: LINK_S, LINK_E: LINK_W, LINK_S: LINK_N, LINK_W: LINK_E}
NATIVE_TILE = 32  # the tile sheet's cell size; everything below is in its pixels and scaled to the screen
BODY_INSET = 2  # the body leaves a black border of this width in each cell
# Where a link bar crosses the body's edge, one strip per direction (left, top, right, bottom): a bar there is
# red or green, no bar leaves grey body and black gap.
LINK_STRIPS = {
    LINK_N: (13, 0, 19, 4),
    LINK_E: (28, 13, 32, 19),
    LINK_S: (13, 28, 19, 32),
    LINK_W: (0, 13, 4, 19),
}
# Just inside the body's four corners: nothing but body is drawn there, whatever the links, disc or look.
BODY_CORNERS = ((4, 4, 7, 7), (25, 4, 28, 7), (4, 25, 7, 28), (25, 25, 28, 28))
SOURCE_DISC_DIAMETER = 22


@dataclasses.dataclass
class Cell:
    colours: collections.Counter
    links: int
    has_body: bool

    def count(self, colour):
        return self.colours.get(colour, 0)

    @property
    def powered(self):
        return self.count(GREEN) > 0

    @property
    def unpowered(self):
        return self.count(RED) > 0


@dataclasses.dataclass
class BoardView:
    """The board as a player sees it: where it is drawn, at what size, and what every cell shows."""

    rect: tuple  # screen rectangle of the drawn board
    tile_px: int  # on-screen tile size, rounded
    pitch: float  # on-screen tile size as measured, a fraction when the board is scaled by one
    columns: int
    rows: int
    cells: dict  # (column, row) -> Cell
    disc_area: float  # on-screen area of the source disc

    def has_source_disc(self, cell):
        return cell.count(BLUE) >= self.disc_area / 2

    def sources(self):
        return [at for at, cell in self.cells.items() if self.has_source_disc(cell)]

    def cell_rect(self, column, row):
        """Screen rectangle of one cell."""
        left, top = self.rect[:2]
        return (
            left + round(column * self.pitch), top + round(row * self.pitch),
            left + round((column + 1) * self.pitch), top + round((row + 1) * self.pitch),
        )

    def cell_centre(self, column, row):
        """Screen point at the middle of a cell."""
        left, top, right, bottom = self.cell_rect(column, row)
        return ((left + right) // 2, (top + bottom) // 2)

    def reached_from(self, start):
        """The cells joined to start through links that meet a link of the neighbour."""
        seen, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            for dx, dy, bit in DIRECTIONS:
                there = (x + dx, y + dy)
                if there in self.cells and there not in seen:
                    if self.cells[(x, y)].links & bit and self.cells[there].links & OPPOSITE[bit]:
                        seen.add(there)
                        todo.append(there)
        return seen


def find_board(image, columns, rows):
    """Locates a board of columns x rows grey tile bodies in a picture of the client area and reads every cell.

    The grid is found, not assumed: bodies are grey and parted by black gaps, so the screen columns (and rows)
    that hold any grey pixel form one run per tile column (row). Returns None when no such grid is there.
    """
    codes = ColourCodes(image)
    is_grey = bytes(1 if code == colour_code(GREY) else 0 for code in range(256))
    across = 0
    down = bytearray(image.height)
    for y in range(image.height):
        flags = codes.row(y).translate(is_grey)
        if b"\x01" in flags:
            down[y] = 1
            across |= int.from_bytes(flags, "big")
    x_runs, y_runs = runs(across.to_bytes(image.width, "big")), runs(bytes(down))
    if len(x_runs) != columns or len(y_runs) != rows:
        return None
    # From the first body's left edge to the last body's right edge is the board less one inset at each end.
    scale_x = (x_runs[-1][1] - x_runs[0][0]) / (columns * NATIVE_TILE - 2 * BODY_INSET)
    scale_y = (y_runs[-1][1] - y_runs[0][0]) / (rows * NATIVE_TILE - 2 * BODY_INSET)
    if abs(scale_x - scale_y) > 0.02 * scale_x or scale_x < 0.5:
        return None
    left = image.origin[0] + x_runs[0][0] - BODY_INSET * scale_x
    top = image.origin[1] + y_runs[0][0] - BODY_INSET * scale_y
    pitch = NATIVE_TILE * scale_x
    view = BoardView(
        rect=(round(left), round(top), round(left + columns * pitch), round(top + rows * NATIVE_TILE * scale_y)),
        tile_px=round(pitch), pitch=pitch, columns=columns, rows=rows, cells={},
        disc_area=math.pi * (SOURCE_DISC_DIAMETER * scale_x / 2) ** 2,
    )

    def native(box, x0, y0):
        return (
            x0 + math.floor(box[0] * scale_x),
            y0 + math.floor(box[1] * scale_y),
            x0 + math.ceil(box[2] * scale_x),
            y0 + math.ceil(box[3] * scale_y),
        )

    for column in range(columns):
        for row in range(rows):
            cell_rect = view.cell_rect(column, row)
            x0, y0 = cell_rect[:2]
            links = 0
            for bit, strip in LINK_STRIPS.items():
                seen = codes.count(native(strip, x0, y0))
                if seen.get(RED, 0) or seen.get(GREEN, 0):
                    links |= bit
            corners = [codes.count(native(corner, x0, y0)) for corner in BODY_CORNERS]
            body = all(seen.get(GREY, 0) * 10 >= sum(seen.values()) * 9 for seen in corners)
            view.cells[(column, row)] = Cell(codes.count(cell_rect), links, body)
    return view


# ----------------------------------------------------------------------------------------------------------------
# The template prefix


def wine_env(prefix, home, tmp, display=None, alsa_config=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "DISPLAY", "WAYLAND", "XDG_", "ALSA_"))}
    env.update(WINEPREFIX=str(prefix), HOME=str(home), WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES)
    # wineserver keeps its socket and lock in a folder under TMPDIR that outlives it; one TMPDIR per prefix
    # lets that go with the prefix. Short, because a Unix socket path holds at most 107 bytes.
    env["TMPDIR"] = str(tmp)
    env["XDG_CACHE_HOME"] = str(Path(home) / ".cache")
    if display is not None:
        env["DISPLAY"] = f":{display}"
    if alsa_config is not None:
        env["ALSA_CONFIG_PATH"] = str(alsa_config)
    return env


def run_quiet(command, env, timeout, cwd=None):
    # The first Wine process of a prefix hands its stdio to wineserver and friends, which outlive it: a pipe
    # here would never reach its end.
    return subprocess.run(
        command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        timeout=timeout,
    ).returncode


def template_fingerprint():
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=30).stdout.strip()
    return hashlib.sha256(f"{TEMPLATE_RECIPE}\n{version}\n{WINE_REGISTRY}\n{DLL_OVERRIDES}".encode()).hexdigest()


def template_is_valid(template, fingerprint):
    stamp = template / "torvix-e2e.stamp"
    return stamp.is_file() and stamp.read_text() == fingerprint and (template / "user.reg").is_file()


def prepare_template(work):
    """The one prefix that every case copies, made once per build tree and rebuilt when its recipe changes."""
    work.mkdir(parents=True, exist_ok=True)
    template = work / "template"
    fingerprint = template_fingerprint()
    with open(work / "template.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if template_is_valid(template, fingerprint):
            return template
        building = work / f"template.new-{os.getpid()}"
        home = work / f"template-home-{os.getpid()}"
        for stale in (building, home):
            shutil.rmtree(stale, ignore_errors=True)
        home.mkdir()
        tmp = Path(tempfile.mkdtemp(prefix="torvix-e2e-"))
        env = wine_env(building, home, tmp)
        try:
            if run_quiet(["wineboot", "-i"], env, timeout=300) != 0:
                raise RuntimeError("wineboot -i failed")
            registry = home / "torvix-e2e.reg"
            registry.write_text(WINE_REGISTRY)
            run_quiet(["wine", "regedit", "/S", str(registry)], env, timeout=120)
            # The registry reaches user.reg only when wineserver exits; a copy taken earlier would miss it.
            run_quiet(["wineserver", "-w"], env, timeout=120)
            stored = (building / "user.reg").read_text(errors="replace")
            missing = [v for v in re.findall(r'^".*', WINE_REGISTRY, re.M) if v.strip() not in stored]
            if missing:
                raise RuntimeError(f"registry values missing from the template prefix: {missing}")
            users = building / "drive_c" / "users"
            for folder in users.glob("*/*"):
                # Documents, Desktop, Music, ... point at $HOME; a case must keep its save file to itself.
                if folder.is_symlink():
                    folder.unlink()
                    folder.mkdir()
            fonts = building / "drive_c" / "windows" / "Fonts"
            fonts.mkdir(parents=True, exist_ok=True)
            # Wine's own fonts are not found in Debian's data folder; without them captions show as "0 1 r".
            for font in Path("/usr/share/wine/fonts").glob("*"):
                link = fonts / font.name
                if not link.exists():
                    link.symlink_to(font)
            (building / "torvix-e2e.stamp").write_text(fingerprint)
            if template.exists():
                old = work / f"template.old-{os.getpid()}"
                template.rename(old)
                shutil.rmtree(old, ignore_errors=True)
            building.rename(template)
        finally:
            kill_pids(processes_of_prefix(building))
            for folder in (building, home, tmp):
                shutil.rmtree(folder, ignore_errors=True)
    return template


# Built-in DLLs and programs are never written while a prefix is in use, so a case shares them with the template
# through hard links; everything else (registry, users, ini files) is a real copy. This takes a copy from ~1.2 s
# to a small fraction of that.
SHARED_SUFFIXES = {".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".tlb", ".ax", ".nls", ".ds", ".msstyles"}


def copy_prefix(template, target):
    def copy(source, destination):
        if Path(source).suffix.lower() in SHARED_SUFFIXES and "/drive_c/windows/" in source:
            os.link(source, destination)
        else:
            shutil.copy2(source, destination)

    shutil.copytree(template, target, symlinks=True, copy_function=copy)


# ----------------------------------------------------------------------------------------------------------------
# One case: prefix copy, X server, game, driver


class DriverError(Exception):
    pass


class Driver:
    """The in-prefix helper program, kept running and fed one command per line."""

    def __init__(self, path, env, cwd, log):
        self.process = subprocess.Popen(
            ["wine", str(path)], env=env, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log
        )
        self.buffer = b""

    def ask(self, command, timeout=15.0):
        """Sends one command and returns its answer as a dict; a refusal raises DriverError."""
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DriverError(f"no answer to {command!r} within {timeout} s")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise DriverError(f"driver ended (status {self.process.poll()}) while asked {command!r}")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        answer = json.loads(line)
        if not answer.get("ok"):
            raise DriverError(f"{command!r}: {answer.get('error')}")
        return answer

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(2)
            except (OSError, subprocess.TimeoutExpired):
                pass
        stop_process(self.process)
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()
            except OSError:
                pass


_live_sessions = set()


def _sweep_dead_cases(cases):
    """Ends what an earlier, killed harness left behind: processes of its prefixes and its X servers."""
    for owner in cases.glob("*/owner.json"):
        try:
            info = json.loads(owner.read_text())
        except (OSError, ValueError):
            continue
        if process_start_time(info["pid"]) == info["start"]:
            continue
        case = owner.parent
        kill_pids(processes_of_prefix(case / "prefix"))
        xvfb = info.get("xvfb")
        if xvfb and process_start_time(xvfb[0]) == xvfb[1]:
            kill_pids([xvfb[0]])
        shutil.rmtree(case / "prefix", ignore_errors=True)
        if info.get("tmp"):
            shutil.rmtree(info["tmp"], ignore_errors=True)
        owner.unlink(missing_ok=True)


class Session:
    """One isolated run of the game: prefix copy, HOME, Xvfb, sound device, game process and driver."""

    def __init__(self, config, name, screen=DEFAULT_SCREEN, capture_sound=False):
        self.config, self.name, self.screen, self.capture_sound = config, name, screen, capture_sound
        self.game = self.xvfb = None
        self._driver = None
        self.display = None
        self.shot_index = 0
        self.failed = False  # set by the tests; a failed session keeps its prefix for a look
        self._references = {}

    # -- setup and teardown ------------------------------------------------------------------------------------

    def start(self):
        _live_sessions.add(self)
        template = prepare_template(self.config.work)
        cases = self.config.work / "cases"
        cases.mkdir(parents=True, exist_ok=True)
        _sweep_dead_cases(cases)
        self.dir = cases / self.name
        if (self.dir / "owner.json").exists():
            self.dir = cases / f"{self.name}-{os.getpid()}"  # the same case is running elsewhere
        shutil.rmtree(self.dir, ignore_errors=True)
        self.dir.mkdir(parents=True)
        self.prefix, self.home, self.shots = self.dir / "prefix", self.dir / "home", self.dir / "shots"
        self.home.mkdir()
        self.shots.mkdir()
        self._write_owner()
        self.log = open(self.dir / "wine.log", "wb")
        copy_prefix(template, self.prefix)
        self.alsa_config = self.dir / "alsa.conf"
        self.capture = self.dir / "sound.raw"
        if self.capture_sound:
            # Appending through a pipe survives the device being reopened; the null slave paces nothing.
            device = f'type file slave.pcm {{ type null }} file "|cat >>{self.capture}" format "raw"'
        else:
            device = "type null"
        # Without any device XAudio2 crashes inside Wine, so every run gets one.
        self.alsa_config.write_text(f"pcm.!default {{ {device} }}\n")
        self.tmp = Path(tempfile.mkdtemp(prefix="torvix-e2e-"))
        self._start_xvfb()
        self._write_owner()
        self.env = wine_env(self.prefix, self.home, self.tmp, self.display, self.alsa_config)

    def _write_owner(self):
        info = {"pid": os.getpid(), "start": process_start_time(os.getpid()), "tmp": str(getattr(self, "tmp", ""))}
        if self.xvfb is not None:
            info["xvfb"] = [self.xvfb.pid, process_start_time(self.xvfb.pid)]
        (self.dir / "owner.json").write_text(json.dumps(info))

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        width, height = self.screen
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log,
        )
        os.close(write_end)
        try:
            text = b""
            deadline = time.monotonic() + 20
            while not text.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    raise RuntimeError(f"Xvfb did not report its display (status {self.xvfb.poll()})")
                text += chunk
        finally:
            os.close(read_end)
        self.display = int(text)

    def teardown(self):
        """Ends everything this session started; safe to call more than once and after any failure."""
        global _tearing_down
        signal.alarm(0)
        _tearing_down += 1
        try:
            self._teardown()
        finally:
            _tearing_down -= 1

    def _teardown(self):
        if self._driver is not None:
            self._driver.stop()
            self._driver = None
        if getattr(self, "env", None) is not None:
            try:
                run_quiet(["wineserver", "-k"], self.env, timeout=15)
            except subprocess.TimeoutExpired:
                pass
        if self.game is not None:
            stop_process(self.game)
        if getattr(self, "prefix", None) is not None:
            # wineserver -k ends its clients; anything still here (a hung kill, a process between two
            # wineservers) goes by pid.
            try:
                wait_until("the prefix's processes to end", lambda: not processes_of_prefix(self.prefix), 5)
            except AssertionError:
                kill_pids(processes_of_prefix(self.prefix))
        stop_process(self.xvfb)
        if getattr(self, "tmp", None) is not None:
            shutil.rmtree(self.tmp, ignore_errors=True)
        if getattr(self, "log", None) is not None:
            self.log.close()
        _live_sessions.discard(self)

    def discard(self, keep_prefix):
        """After teardown: the prefix copy is large, so it is kept only for a failed case to be looked at."""
        if not hasattr(self, "prefix"):
            return
        if not keep_prefix:
            shutil.rmtree(self.prefix, ignore_errors=True)
            shutil.rmtree(self.home, ignore_errors=True)
        (self.dir / "owner.json").unlink(missing_ok=True)

    # -- the game ----------------------------------------------------------------------------------------------

    def launch(self):
        """Starts the game as the prefix's first process, so its stdio (a log file) is what wineserver inherits."""
        self.game = subprocess.Popen(
            ["wine", str(self.config.exe)], env=self.env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=self.log,
        )
        self.launched_at = time.monotonic()

    @property
    def driver(self):
        if self._driver is None:
            self._driver = Driver(self.config.driver, self.env, self.dir, self.log)
        return self._driver

    def window(self):
        """The main window's facts from the driver, or None while there is none."""
        info = self.driver.ask("window")
        return info if info["found"] else None

    def wait_window(self, timeout=20):
        """Waits for the game's main window to be visible and painted at a real size."""
        def shown():
            self.check_running()
            info = self.window()
            if info and info["visible"] and info["client"][2] > info["client"][0]:
                return info
            return None

        return wait_until("a visible window of class TorvixApp", shown, timeout)

    def check_running(self):
        status = self.game.poll()
        if status is not None:
            raise AssertionError(f"the game ended early with status {status}; see {self.dir / 'wine.log'}")

    def wait_exit(self, timeout):
        """Waits for the game process to end and returns its exit status."""
        try:
            return self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game did not end within {timeout} s") from None

    def wait_title(self, title, timeout=10):
        return wait_until(f"the title {title!r}", lambda: (w := self.window()) and w["title"] == title and w, timeout)

    def command(self, command_id):
        self.driver.ask(f"command {command_id}")

    def close_window(self):
        self.driver.ask("close")

    # -- the screen --------------------------------------------------------------------------------------------

    def screenshot(self, label=None):
        """The whole screen; with a label it is also kept as a numbered PNG in the case's shots folder."""
        blob = subprocess.run(
            ["import", "-display", f":{self.display}", "-window", "root", "-depth", "8", "ppm:-"],
            capture_output=True, timeout=20, check=True,
        ).stdout
        image = Image.from_ppm(blob)
        if label:
            self.save(image, label)
        return image

    def save(self, image, label):
        self.shot_index += 1
        path = self.shots / f"{self.shot_index:02d}-{label}.png"
        image.save_png(path)
        return path

    def settled(self, rect, label=None, timeout=10, accept=lambda crop: True, moving=False):
        """A crop of the screen that two consecutive screenshots agree on (and that accept() takes).

        A frame can be presented in parts, and X can briefly show what was there before, so one shot alone
        may catch a picture the game never meant to show. A picture that never stands still (moving) is
        taken from one shot that accept() takes.
        """
        previous = None

        def agreed():
            nonlocal previous
            self.check_running()
            crop = self.screenshot().crop(rect)
            same = (moving or previous is not None and crop.data == previous.data) and accept(crop)
            previous = crop
            return crop if same else None

        try:
            crop = wait_until(f"a settled picture of {rect}", agreed, timeout, interval=0.02)
        except AssertionError:
            if previous is not None:
                self.save(previous, f"{label or 'unsettled'}-last")
            raise
        if label:
            self.save(crop, label)
        return crop

    def click(self, x, y):
        """A real left click at a screen point, through the X server as a player's mouse would."""
        subprocess.run(
            # No --sync: it waits for a pointer motion that never comes when the pointer is already there. XTest
            # events are handled in order, so the press happens at the new position anyway.
            ["xdotool", "mousemove", str(x), str(y), "click", "1"],
            env={**os.environ, "DISPLAY": f":{self.display}"}, check=True, timeout=10,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )

    def reference_text(self, text):
        """How the system draws text as the right-justified item of a menu bar, as last_text() reads it."""
        if text not in self._references:
            try:
                info = self.driver.ask(f"menuref {text}")
                crop = self.settled(info["menubar"], accept=lambda c: bool(last_text(c)))
                self._references[text] = last_text(crop)
            finally:
                self.driver.ask("menuref")
        return self._references[text]

    def wait_menu_text(self, text, timeout=10):
        """Waits until the right end of the game's menu bar reads text (the move counter lives there)."""
        wanted = self.reference_text(text)
        bar = self.window()["menubar"]
        shown = {}

        def reads():
            self.check_running()
            shown["crop"] = self.screenshot().crop(bar)
            return last_text(shown["crop"]) == wanted

        try:
            wait_until(f"the menu bar to end in {text!r}", reads, timeout)
        except AssertionError:
            if "crop" in shown:
                self.save(shown["crop"], "menu-bar-mismatch")
            raise

    def read_board(self, columns, rows, label="board", timeout=10, until=lambda board: True, moving=False):
        """The board once the client area has settled on a picture of the full grid that until() accepts."""
        info = self.window()
        shown = {}

        def whole(crop):
            shown["board"] = find_board(crop, columns, rows)
            return shown["board"] is not None and until(shown["board"])

        crop = self.settled(info["client"], label, timeout, accept=whole, moving=moving)
        return info, crop, shown["board"]

    # -- files and sound ---------------------------------------------------------------------------------------

    def documents(self):
        """The Documents folder of the prefix's user, where the game keeps its save file."""
        users = [u for u in (self.prefix / "drive_c" / "users").iterdir() if u.name != "Public"]
        assert len(users) == 1, f"expected one user in the prefix, found {users}"
        return users[0] / "Documents"

    def save_file(self):
        path = self.documents() / "Torvix.sav"
        return path.read_bytes() if path.exists() else None

    def sound_bytes(self):
        """Size of what the game has played so far (capture_sound sessions)."""
        return self.capture.stat().st_size if self.capture.exists() else 0

    def sound_frames_since(self, offset):
        """Frames with any non-zero sample played after byte offset: 32-bit float stereo, silence all zero."""
        with open(self.capture, "rb") as capture:
            capture.seek(offset - offset % 8)
            data = capture.read()
        return sum(1 for at in range(0, len(data) - 7, 8) if data[at : at + 8] != bytes(8))


# ----------------------------------------------------------------------------------------------------------------
# Test scaffolding


def test_failed(test):
    """Whether a failure or error of this test has been reported so far (unittest's outcome object reads as a
    success again inside tearDown and cleanups, so the result's lists are what tells)."""
    result = getattr(getattr(test, "_outcome", None), "result", None)
    return result is not None and any(case is test for case, _ in result.failures + result.errors)


def open_session(test, name, **options):
    """A started session whose teardown is registered with the test (or, for a class, with the class)."""
    session = Session(CONFIG, name, **options)

    def finish():
        session.teardown()
        session.failed |= test_failed(test)
        session.discard(keep_prefix=session.failed)

    test.addCleanup(finish) if isinstance(test, unittest.TestCase) else test.addClassCleanup(finish)
    session.start()
    return session


class GameAssertions:
    """What a player can check on the screen, as assertions."""

    def assertBoardAt(self, board, client, offset, size, tolerance=0):
        """The board is drawn at offset (x, y) in the client area with the size (width, height); a board scaled
        by a fraction has blended edges, so its place is known only to a pixel."""
        drawn = (board.rect[0] - client[0], board.rect[1] - client[1], board.rect[2] - board.rect[0],
                 board.rect[3] - board.rect[1])
        for got, want in zip(drawn, (*offset, *size)):
            self.assertLessEqual(
                abs(got - want), tolerance, f"board drawn at {drawn[:2]} size {drawn[2:]}; want {offset} {size}"
            )

    def assertCentredOn(self, window, work):
        gaps = (window[0] - work[0], work[2] - window[2], window[1] - work[1], work[3] - window[3])
        self.assertLessEqual(abs(gaps[0] - gaps[1]), 1, f"window {window} not centred across {work}")
        self.assertLessEqual(abs(gaps[2] - gaps[3]), 1, f"window {window} not centred down {work}")
        self.assertTrue(min(gaps) >= 0, f"window {window} does not fit the work area {work}")

    def assertConsistent(self, board):
        self.assertEqual(board_problems(board), [])


class GameTestCase(GameAssertions, unittest.TestCase):
    """Tests that each run their own session of the game, always torn down, all within the case budget."""

    def setUp(self):
        if _terminated:
            self.skipTest("the harness was asked to stop")
        signal.alarm(CASE_BUDGET_S)
        self.addCleanup(signal.alarm, 0)

    def start_game(self, **options):
        """A session with the game started and its window shown; options go to Session."""
        self.session = open_session(self, self.id().split(".", 1)[-1], **options)
        self.session.launch()
        self.session.wait_window()
        return self.session

    def assertExitsCleanly(self, timeout=10):
        status = self.session.wait_exit(timeout)
        self.assertEqual(status, 0, "the game's exit code")


def board_problems(board):
    """What is wrong with a board picture taken while a game is in progress; empty when it is consistent."""
    problems = []
    no_body = [at for at, cell in board.cells.items() if not cell.has_body]
    if no_body:
        problems.append(f"cells without a grey body: {no_body}")
    sources = board.sources()
    if len(sources) != 1:
        problems.append(f"cells with the source disc: {sources} (want exactly one)")
    blue = [at for at, cell in board.cells.items() if cell.count(BLUE) and at not in sources]
    if blue:
        problems.append(f"blue outside the source cell: {blue}")
    mixed = [at for at, cell in board.cells.items() if cell.powered and cell.unpowered]
    if mixed:
        problems.append(f"cells with both red and green links: {mixed}")
    unlinked = [at for at, cell in board.cells.items() if not (cell.powered or cell.unpowered) or not cell.links]
    if unlinked:
        problems.append(f"cells without any link: {unlinked}")
    if len(sources) == 1:
        reached = board.reached_from(sources[0])
        green = {at for at, cell in board.cells.items() if cell.powered}
        if green != reached:
            problems.append(
                f"powered cells differ from those joined to the source: green but not joined "
                f"{sorted(green - reached)}, joined but not green {sorted(reached - green)}"
            )
    return problems


def off_palette(image):
    """Colours of a picture that are none of the tile colours, the most frequent first (a few)."""
    return [c for c, _ in image.colours().most_common() if c not in PALETTE][:8]


def turned_clockwise(links):
    return ((links << 1) | (links >> 3)) & 0xF


# ----------------------------------------------------------------------------------------------------------------
# Cases


class FreshStartTest(GameAssertions, unittest.TestCase):
    """The first window of a new player (no save file), on a monitor with room for 64 px tiles; one session,
    looked at without changing it."""

    @classmethod
    def setUpClass(cls):
        if _terminated:
            raise unittest.SkipTest("the harness was asked to stop")
        signal.alarm(CASE_BUDGET_S)
        cls.session = open_session(cls, cls.__name__)
        try:
            cls.session.launch()
            cls.session.wait_window()
            cls.info, cls.client, cls.board = cls.session.read_board(20, 10, "start")
        except BaseException:
            cls.session.failed = True
            raise
        finally:
            signal.alarm(0)

    def setUp(self):
        signal.alarm(CASE_BUDGET_S)
        self.addCleanup(signal.alarm, 0)

    def tearDown(self):
        self.session.failed |= test_failed(self)

    def test_window_is_a_visible_top_level_torvix_window_with_a_menu(self):
        info = self.session.window()
        self.assertEqual(info["class"], "TorvixApp")
        self.assertEqual(info["title"], "Torvix")
        self.assertTrue(info["visible"], "IsWindowVisible")
        self.assertFalse(info["iconic"], "the window starts minimised")
        self.assertTrue(info["menu"], "GetMenu is null")
        self.session.wait_menu_text("Moves: 0")

    def test_client_area_shows_a_20_by_10_board_in_the_tile_colours_only(self):
        self.assertIsNotNone(self.board, "no 20 x 10 grid of grey tiles in the client area")
        # Integer scaling is on by default, so the board is the tile sheet enlarged by nearest neighbour: no
        # colour may be blended.
        self.assertEqual(off_palette(self.client), [])
        self.assertConsistent(self.board)

    def test_board_is_one_spanning_tree_of_links(self):
        # A spanning tree of n cells has n - 1 edges, each seen as a link at both of its ends; turning tiles
        # moves links but never adds or removes one.
        link_ends = sum(bin(cell.links).count("1") for cell in self.board.cells.values())
        self.assertEqual(link_ends, 2 * (20 * 10 - 1))

    def test_window_is_centred_on_the_work_area_with_64_px_tiles(self):
        work = self.session.driver.ask("workarea")
        self.assertEqual(self.info["work"], work["spi"], "the monitor's work area and SPI_GETWORKAREA differ")
        self.assertEqual(self.board.tile_px, 64)
        client = self.info["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (1280, 640))
        self.assertBoardAt(self.board, client, (0, 0), (1280, 640))
        self.assertCentredOn(self.info["window"], self.info["work"])

class QuitTest(GameTestCase):
    """Every way out ends the process with exit code 0."""

    def test_close_message_ends_the_process_with_code_0(self):
        self.start_game().close_window()
        self.assertExitsCleanly()

    def test_exit_command_ends_the_process_with_code_0(self):
        self.start_game().command(105)
        self.assertExitsCleanly()


class ScreenFitTest(GameTestCase):
    """The first window fits the monitor it opens on: smaller tiles, then a smaller board."""

    def test_a_monitor_too_small_for_64_px_tiles_gets_32_px_tiles(self):
        session = self.start_game(screen=(1280, 1024))
        info, client, board = session.read_board(20, 10)
        self.assertEqual(board.tile_px, 32)
        self.assertBoardAt(board, info["client"], (0, 0), (640, 320))
        self.assertCentredOn(info["window"], info["work"])

    def test_a_monitor_too_small_for_the_board_gets_fewer_columns(self):
        # 600 px hold 18 columns of 32 px beside the frame; 400 px would hold 11 rows, and rows are only
        # ever lowered, so the board stays 10 high.
        session = self.start_game(screen=(600, 400))
        info, client, board = session.read_board(18, 10)
        self.assertEqual(board.tile_px, 32)
        self.assertBoardAt(board, info["client"], (0, 0), (576, 320))
        self.assertCentredOn(info["window"], info["work"])
        self.assertConsistent(board)


class PlayTest(GameTestCase):
    """Real mouse clicks on the board."""

    def test_click_turns_the_tile_a_quarter_turn_clockwise_and_counts_the_move(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        # A tile with four links looks the same after a turn; any other shows the turn.
        target = next(at for at, cell in before.cells.items() if cell.links != 0xF and at not in before.sources())
        session.click(*before.cell_centre(*target))
        want = turned_clockwise(before.cells[target].links)
        _, client, after = session.read_board(20, 10, "after", until=lambda b: b.cells[target].links == want)
        session.wait_menu_text("Moves: 1")
        self.assertEqual(session.window()["title"], "Torvix")
        changed = [at for at in before.cells if at != target and before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [], "tiles other than the clicked one turned")
        self.assertEqual(off_palette(client), [])
        self.assertConsistent(after)

    def test_clicks_in_the_margin_around_the_board_change_nothing(self):
        session = self.start_game()
        # Twice the board's size fits 1400 x 700 and leaves a margin of 60 px across and 30 px down.
        info = session.driver.ask("resize 1400 700")
        client = info["client"]
        _, _, before = session.read_board(20, 10, "before", until=lambda b: b.rect[0] - client[0] == 60)
        self.assertBoardAt(before, client, (60, 30), (1280, 640))
        for x, y in ((30, 350), (1370, 350), (700, 15), (700, 685), (59, 29)):
            session.click(client[0] + x, client[1] + y)
        # The margin clicks were handled before this one: had any counted, the counter would pass 1.
        target = next(at for at, cell in before.cells.items() if cell.links != 0xF)
        session.click(*before.cell_centre(*target))
        session.wait_menu_text("Moves: 1")
        want = turned_clockwise(before.cells[target].links)
        _, _, after = session.read_board(20, 10, "after", until=lambda b: b.cells[target].links == want)
        changed = [at for at in before.cells if before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [target])


class ScalingTest(GameTestCase):
    """The integer-scaling option (menu command 32778) in a window that is no whole multiple of the board."""

    def shrink_window(self):
        """A 1000 x 600 client: one whole multiple of the 640 x 320 board fits, 1.5625 times the board fills it."""
        session = self.start_game()
        client = session.driver.ask("resize 1000 600")["client"]
        _, crop, board = session.read_board(20, 10, "on", until=lambda b: b.tile_px == 32)
        self.assertBoardAt(board, client, (180, 140), (640, 320))
        self.assertEqual(off_palette(crop), [])
        return session, client

    def test_off_fills_the_window_and_on_again_snaps_the_window_to_a_whole_multiple(self):
        session, client = self.shrink_window()
        session.command(32778)
        _, _, board = session.read_board(20, 10, "off", until=lambda b: b.tile_px != 32)
        self.assertBoardAt(board, client, (0, 50), (1000, 500), tolerance=1)
        self.assertConsistent(board)

        session.command(32778)
        snapped = wait_until("the window to snap to a whole multiple", lambda: (w := session.window())
                             and w["client"][2] - w["client"][0] == 640 and w, 5)
        self.assertEqual(snapped["client"][:2], client[:2], "the window's top-left moved")
        self.assertEqual(snapped["client"][3] - snapped["client"][1], 320)
        _, crop, board = session.read_board(20, 10, "on-again")
        self.assertBoardAt(board, snapped["client"], (0, 0), (640, 320))
        self.assertEqual(off_palette(crop), [])

def solve(board):
    """Quarter turns per cell that join every tile to the source, found from the picture alone; None if none do.

    Cells are settled row by row, each orientation checked against the border and the neighbours above and to
    the left; a full assignment counts only when it is one connected tree, which holds every cell.
    """
    order = [(x, y) for y in range(board.rows) for x in range(board.columns)]
    chosen, turns = {}, {}

    def orientations(links):
        seen = {}
        for turn in range(4):
            seen.setdefault(links, turn)
            links = turned_clockwise(links)
        return seen.items()

    def fits(at, links):
        for dx, dy, bit in DIRECTIONS:
            there = (at[0] + dx, at[1] + dy)
            if there not in board.cells:
                if links & bit:
                    return False
            elif there in chosen and bool(links & bit) != bool(chosen[there] & OPPOSITE[bit]):
                return False
        return True

    def connected():
        start = order[0]
        seen, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            for dx, dy, bit in DIRECTIONS:
                there = (x + dx, y + dy)
                if chosen[(x, y)] & bit and there not in seen:
                    seen.add(there)
                    todo.append(there)
        return len(seen) == len(order)

    def search(i):
        if i == len(order):
            return connected()
        at = order[i]
        for links, turn in orientations(board.cells[at].links):
            if fits(at, links):
                chosen[at], turns[at] = links, turn
                if search(i + 1):
                    return True
                del chosen[at]
        return False

    return dict(turns) if search(0) else None


class WinTest(GameTestCase):
    """Solving a puzzle with real clicks, on a screen small enough for a quick one."""

    def test_solved_board_stays_lit_ignores_clicks_and_starts_spinning(self):
        session = self.start_game(screen=(340, 250))
        info = session.window()
        work, window, client = info["work"], info["window"], info["client"]
        frame = (window[2] - window[0] - (client[2] - client[0]), window[3] - window[1] - (client[3] - client[1]))
        # The board is lowered to what the screen holds at 32 px per tile beside the frame.
        columns = min(20, (work[2] - work[0] - frame[0]) // 32)
        rows = min(10, (work[3] - work[1] - frame[1]) // 32)
        _, _, board = session.read_board(columns, rows, "scrambled")
        turns = solve(board)
        self.assertIsNotNone(turns, "no orientation of the tiles shown joins them all")
        moves = 0
        for at, turn in turns.items():
            for _ in range(turn):
                session.click(*board.cell_centre(*at))
                moves += 1
        if moves == 0:
            self.skipTest("the scramble left the puzzle solved, so no click can win it")

        _, _, solved = session.read_board(columns, rows, "solved", until=lambda b: all(
            c.powered and not c.unpowered for c in b.cells.values()))
        session.wait_menu_text(f"Moves: {moves}")

        # Pressed before the celebration starts, so by the time tiles spin it has long been handled.
        session.click(*board.cell_centre(0, 0))
        _, _, spinning = session.read_board(columns, rows, "spinning", timeout=20, moving=True, until=lambda b: any(
            b.cells[at].links != solved.cells[at].links for at in b.cells))
        for at, cell in spinning.cells.items():
            self.assertTrue(cell.powered and not cell.unpowered, f"spun tile {at} is no longer drawn lit")
        session.wait_menu_text(f"Moves: {moves}")


# DLLs that every Windows 10 installation has; the exe must not need a runtime shipped beside it. XAudio2 is
# missing on purpose: the game loads it at run time and must start without it.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "d2d1.dll", "windowscodecs.dll",
    "shell32.dll", "shlwapi.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll", "ucrtbase.dll", "uxtheme.dll",
    "comdlg32.dll", "winmm.dll", "version.dll", "shcore.dll", "dwmapi.dll", "imm32.dll",
}
SYSTEM_DLL_PATTERNS = (re.compile(r"api-ms-win-(crt|core)-[a-z0-9-]+-l\d-\d-\d\.dll"),)


class BinaryTest(unittest.TestCase):
    """The shipped file itself: what Windows needs to load it, read from its PE headers."""

    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run(
            [CONFIG.objdump, "-p", "-f", str(CONFIG.exe)], capture_output=True, text=True, check=True, timeout=60
        ).stdout

    def test_is_a_64_bit_windows_gui_program(self):
        self.assertRegex(self.headers, r"file format pei-x86-64")
        self.assertRegex(self.headers, r"Magic\s+020b")
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_only_system_dlls(self):
        dlls = re.findall(r"DLL Name:\s*(\S+)", self.headers)
        self.assertIn("user32.dll", [d.lower() for d in dlls], "no import table found")
        foreign = [
            d for d in dlls
            if d.lower() not in SYSTEM_DLLS and not any(p.fullmatch(d.lower()) for p in SYSTEM_DLL_PATTERNS)
        ]
        self.assertEqual(foreign, [], "imports of DLLs that a plain Windows installation lacks")


class TimedResult(unittest.TextTestResult):
    """Prints how long each test took, session set-up and teardown included, to keep the suite's cost in view."""

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    {time.monotonic() - self._started:.2f} s")


def _teardown_leftovers():
    for session in list(_live_sessions):
        session.teardown()


def main():
    global CONFIG
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", type=Path, default=os.environ.get("TORVIX_EXE"))
    parser.add_argument("--driver", type=Path, default=os.environ.get("TORVIX_E2E_DRIVER"))
    parser.add_argument("--work", type=Path, default=os.environ.get("TORVIX_E2E_WORK"))
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--prepare-template", action="store_true", help="only make (or check) the template prefix")
    options, rest = parser.parse_known_args()
    if options.work is None:
        parser.error("--work (or TORVIX_E2E_WORK) is required")
    for tool in ("wine", "wineserver", "wineboot", "Xvfb", "import", "xdotool"):
        if shutil.which(tool) is None:
            parser.error(f"{tool} is not on PATH")
    work = options.work.resolve()
    if options.prepare_template:
        started = time.monotonic()
        print(f"template prefix: {prepare_template(work)} ({time.monotonic() - started:.1f} s)")
        if (work / "cases").is_dir():
            _sweep_dead_cases(work / "cases")
        return 0
    if options.exe is None or options.driver is None:
        parser.error("--exe and --driver are required")
    CONFIG = Config(options.exe.resolve(), options.driver.resolve(), work, options.objdump)
    signal.signal(signal.SIGTERM, _on_terminate)
    signal.signal(signal.SIGINT, _on_terminate)
    signal.signal(signal.SIGALRM, _on_alarm)
    atexit.register(_teardown_leftovers)
    runner = unittest.TextTestRunner(verbosity=2, resultclass=TimedResult)
    program = unittest.main(module=__name__, argv=[sys.argv[0], *rest], exit=False, testRunner=runner)
    return 0 if program.result.wasSuccessful() and not _terminated else 1


if __name__ == "__main__":
    sys.exit(main())
