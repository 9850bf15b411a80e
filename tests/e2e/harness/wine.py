"""The Wine session: configuration, waiting, processes, the template prefix, the driver and one isolated game."""

import dataclasses
import fcntl
import hashlib
import json
import os
import random
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

from harness.screen import Image, bar_texts, find_board, last_text

# ----------------------------------------------------------------------------------------------------------------
# Configuration


@dataclasses.dataclass
class Config:
    exe: Path
    driver: Path
    work: Path
    objdump: str
    codes: Path | None = None


CONFIG: Config | None = None

# Why Managed=N rather than a virtual desktop (both tried here, Xvfb with no window manager):
# - Both draw the frame, caption and menu bar, put screen coordinates 1:1 on the X root (xdotool clicks at
#   driver-reported points land, menus open, alt+F4 arrives), report the whole screen as the work area, and end
#   the game ~30 ms after WM_CLOSE; screenshots of the two look the same apart from the backdrop.
# - A virtual desktop's size is fixed in the prefix's registry, so a case that needs another monitor (one too
#   small for the default board) would need a template of its own. With Managed=N the work area is the Xvfb
#   screen, which each case chooses.
# csmt=0: with Direct3D's command-stream thread on, showing a dialog can deadlock the game for good (the UI
# thread waits in XSync while that thread waits in XGetGeometry); off, clicks cost no more (bench/wine_csmt.py).
WINE_REGISTRY = (
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
    '"Managed"="N"\r\n'
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wine\\Direct3D]\r\n"
    '"csmt"=dword:00000000\r\n'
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


def on_terminate(signum, frame):
    global _terminated
    _terminated = True
    if not _tearing_down:
        raise Terminated(f"signal {signum}")


def stop_requested():
    """Whether CTest or a user asked the harness to stop; cases not yet begun are then skipped."""
    return _terminated


def on_alarm(signum, frame):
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
        # Killed for certain; only the kernel's teardown is left, and on a loaded machine a wine process with
        # all its threads took more than three seconds over it.
        process.wait(30)


X_FIRST_DISPLAY, X_DISPLAYS = 300, 700  # above the numbers that servers started by -displayfd count up from


def x_server_listening(server, display, timeout):
    """Whether a starting Xvfb took the display: its pid is in the display's lock file and the display's socket
    accepts connections. A server that finds the number taken ends, but it may still be starting while the
    server that holds the number answers on the socket, so the lock is what tells them apart."""
    lock, path = Path(f"/tmp/.X{display}-lock"), f"/tmp/.X11-unix/X{display}"
    deadline = time.monotonic() + timeout
    while server.poll() is None:
        try:
            owner = int(lock.read_text().strip())
        except (OSError, ValueError):
            owner = None
        if owner == server.pid:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(path)
                    return True
                except OSError:
                    pass
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.02)
    return False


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


def sweep_dead_cases(cases):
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


def live_sessions():
    """Sessions started and not yet torn down, for a last sweep when the harness exits."""
    return set(_live_sessions)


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
        sweep_dead_cases(cases)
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
        # A device of its own, so that no case hears or depends on the machine's sound card.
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
        """Starts an X server on a display number of its own, trying the next number while one is taken."""
        # An explicit number makes Xvfb take /tmp/.X<n>-lock, so two servers can never share a display;
        # -displayfd takes no lock, and with many servers starting and stopping it handed out displays that
        # then refused connections. Numbers from a random start keep parallel harnesses from queueing up.
        width, height = self.screen
        first = random.randrange(X_DISPLAYS)
        for attempt in range(40):
            display = X_FIRST_DISPLAY + (first + attempt) % X_DISPLAYS
            server = subprocess.Popen(
                ["Xvfb", f":{display}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log,
            )
            if x_server_listening(server, display, timeout=30):
                self.xvfb, self.display = server, display
                return
            stop_process(server)
        raise RuntimeError("Xvfb found no free display")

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

    def launch(self, *arguments):
        """Starts the game as the prefix's first process, so its stdio (a log file) is what wineserver inherits;
        arguments go on its command line."""
        self.game = subprocess.Popen(
            ["wine", str(self.config.exe), *arguments], env=self.env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=self.log,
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

        info = wait_until("a visible window of class TorvixApp", shown, timeout)
        self.driver.ask("watch")
        return info

    def check_running(self):
        status = self.game.poll()
        if status is not None:
            raise AssertionError(f"the game ended early with status {status}; see {self.dir / 'wine.log'}")

    def wait_exit(self, timeout):
        """Waits for the game process to end and returns its exit code."""
        try:
            status = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game did not end within {timeout} s") from None
        if status == -signal.SIGKILL:
            # Wine's server kills a process that is slow to leave after its last thread ended; the driver
            # watched it from its start and still knows the code it ended with.
            ended = self.driver.ask("exitcode")
            if not ended["ended"]:
                raise AssertionError("the wine process was killed while the game still ran")
            self.log.write(f"harness: wine was killed after the game ended with code {ended['code']}\n".encode())
            self.log.flush()
            return ended["code"]
        return status

    def wait_title(self, title, timeout=10):
        return wait_until(f"the title {title!r}", lambda: (w := self.window()) and w["title"] == title and w, timeout)

    def wait_active(self, timeout=10):
        """Waits until the main window is the active window again, as it is once a dialog it owned has closed.

        Under load, Wine without a window manager now and then leaves no window active at all when a dialog
        closes: the X focus is on none of the game's windows and every key goes nowhere, for good. A window
        manager would give the activation back; the harness does, once, and says so in the session's log. Any
        other window left active is the game's doing and fails the wait.
        """
        def active():
            return self.driver.ask("focus")["active"] == self.window()["hwnd"]

        try:
            wait_until("the game window to be active again", active, 2)
        except AssertionError:
            if self.driver.ask("focus")["active"] != 0:
                raise
            self.log.write(b"harness: no window was active after a dialog closed; activating the game window\n")
            self.log.flush()
            self.driver.ask("activate")
            wait_until("the game window to be active again", active, timeout)
        # Active for the game is not yet the X focus, where real keys land; at times the X focus stayed elsewhere.
        title = self.window()["title"]
        if self.x_focus_name() != title:
            self.log.write(b"harness: the X focus was not on the active game window; focusing it\n")
            self.log.flush()
            self.input("search", "--name", f"^{re.escape(title)}$", "windowfocus", "--sync", timeout=10)
            wait_until("the X focus on the game window", lambda: self.x_focus_name() == title, timeout)

    def x_focus_name(self):
        """The X name of the window that holds the X input focus (Wine names a window by its title)."""
        shown = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True,
                               env={**os.environ, "DISPLAY": f":{self.display}"}, timeout=10)
        return shown.stdout.strip()

    def command(self, command_id):
        self.driver.ask(f"command {command_id}")

    def close_window(self):
        self.driver.ask("close")

    # -- the screen --------------------------------------------------------------------------------------------

    def screenshot(self, label=None):
        """The whole screen; with a label it is also kept as a numbered PNG in the case's shots folder."""
        # On a loaded machine import once failed (status 1) just after the game's window appeared: each capture
        # gets three tries, and what import said goes to the session's log.
        for attempt in range(3):
            shot = subprocess.run(
                ["import", "-display", f":{self.display}", "-window", "root", "-depth", "8", "ppm:-"],
                capture_output=True, timeout=20,
            )
            if shot.returncode == 0:
                break
            self.log.write(b"harness: screenshot failed: " + shot.stderr.strip() + b"\n")
            self.log.flush()
        else:
            raise AssertionError(f"no screenshot in three tries: {shot.stderr.decode(errors='replace').strip()}")
        image = Image.from_ppm(shot.stdout)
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

    def input(self, *arguments, timeout=30):
        """Real mouse or keyboard input through this session's X server: one xdotool command line."""
        subprocess.run(
            ["xdotool", *map(str, arguments)], env={**os.environ, "DISPLAY": f":{self.display}"}, check=True,
            timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )

    def click(self, x, y, button=1):
        """A real click at a screen point (button 1 left, 3 right), as a player's mouse would make it."""
        # No --sync: it waits for a pointer motion that never comes when the pointer is already there. XTest
        # events are handled in order, so the press happens at the new position anyway.
        self.input("mousemove", x, y, "click", button, timeout=10)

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
        """Waits until the end of the game's menu bar reads text (the move counter lives there)."""
        wanted = self.reference_text(text)
        bar = self.window()["menubar"]
        shown = {}

        def reads():
            self.check_running()
            shown["crop"] = self.screenshot().crop(bar)
            # The last piece in reading order: on a bar wrapped onto two lines the counter ends the lower one.
            pieces = bar_texts(shown["crop"])
            return bool(pieces) and pieces[-1] == wanted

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

    def puzzle(self, *command):
        """The puzzle of a code (board CODE) or of today (daily), as the game's generator makes it in this prefix:
        a dict with the code, the source and the scrambled and solved links, a string of hex digits per row."""
        # Into a file rather than a pipe: should this be the prefix's first process, wineserver would hold a pipe
        # open for good.
        with tempfile.TemporaryFile(dir=self.dir) as out:
            status = subprocess.run(["wine", str(self.config.codes), *command], env=self.env, cwd=self.dir,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=self.log, timeout=60).returncode
            out.seek(0)
            text = out.read().decode()
        if status != 0:
            raise AssertionError(f"{self.config.codes.name} {' '.join(command)} failed with status {status}")
        return json.loads(text.strip().splitlines()[-1])

    def clipboard(self):
        """The text on the clipboard of the session's desktop, or None without any."""
        answer = self.driver.ask("clipboard")
        return answer["text"] if answer["found"] else None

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
