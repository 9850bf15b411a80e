#!/usr/bin/env python3
"""End-to-end tests: torvix.exe runs under Wine in its own X server and is checked the way a player sees it.

Run by CTest (tests/e2e/CMakeLists.txt), or by hand:
    python3 torvix_e2e.py --exe build/windows/win/torvix.exe --driver build/windows/tests/e2e/torvix_e2e_driver.exe \
        --work build/windows/tests/e2e/work [--prepare-template] [unittest arguments, e.g. FreshStartTest -v]

Each case gets a copy of one template Wine prefix, its own HOME, its own Xvfb display and a silent (or
recording) ALSA device; whatever happens, the case ends with every process it started gone. Screenshots of a
case are kept in WORK/cases/<case>/shots, and a failed case keeps its prefix there too.

The harness is in three parts: harness/wine.py runs one isolated game (the Wine session), harness/screen.py
reads what the screen shows, harness/case.py holds what every case shares; the cases live in cases/, one
module per subsystem, and every test class there is found by name.

A new case: subclass GameTestCase in a module of cases/, call self.start_game() (screen=(w, h),
capture_sound=True, and code=... from harness/codes.py when the case needs a board of some kind), drive the game through the session -- read_board() for what the board shows, click() for
real mouse clicks at screen points, command() for menu commands, wait_menu_text() for the move counter,
save_file() for the save file -- check with the GameAssertions helpers, and list the class as a group in
tests/e2e/CMakeLists.txt.
"""

import argparse
import atexit
import importlib
import inspect
import os
import shutil
import signal
import sys
import time
import unittest
from pathlib import Path

from harness import wine
from harness.wine import Config, prepare_template


def _load_cases():
    """Every test class of cases/, put beside main() so that unittest finds each by its class name."""
    for path in sorted((Path(__file__).parent / "cases").glob("*.py")):
        module = importlib.import_module(f"cases.{path.stem}")
        for name, value in inspect.getmembers(module, inspect.isclass):
            if issubclass(value, unittest.TestCase) and value.__module__ == module.__name__:
                if name in globals():
                    raise RuntimeError(f"two case classes are called {name}")
                globals()[name] = value


class TimedResult(unittest.TextTestResult):
    """Prints how long each test took, session set-up and teardown included, to keep the suite's cost in view."""

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        super().stopTest(test)
        self.stream.writeln(f"    {time.monotonic() - self._started:.2f} s")


def _teardown_leftovers():
    for session in list(wine.live_sessions()):
        session.teardown()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", type=Path, default=os.environ.get("TORVIX_EXE"))
    parser.add_argument("--driver", type=Path, default=os.environ.get("TORVIX_E2E_DRIVER"))
    parser.add_argument("--codes", type=Path, default=os.environ.get("TORVIX_E2E_CODES"),
                        help="the puzzles of codes (torvix_e2e_codes.exe); by default beside the driver")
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
            wine.sweep_dead_cases(work / "cases")
        return 0
    if options.exe is None or options.driver is None:
        parser.error("--exe and --driver are required")
    codes = (options.codes or options.driver.parent / "torvix_e2e_codes.exe").resolve()
    wine.CONFIG = Config(options.exe.resolve(), options.driver.resolve(), work, options.objdump, codes)
    signal.signal(signal.SIGTERM, wine.on_terminate)
    signal.signal(signal.SIGINT, wine.on_terminate)
    signal.signal(signal.SIGALRM, wine.on_alarm)
    atexit.register(_teardown_leftovers)
    _load_cases()
    runner = unittest.TextTestRunner(verbosity=2, resultclass=TimedResult)
    program = unittest.main(module=__name__, argv=[sys.argv[0], *rest], exit=False, testRunner=runner)
    return 0 if program.result.wasSuccessful() and not wine.stop_requested() else 1


if __name__ == "__main__":
    sys.exit(main())