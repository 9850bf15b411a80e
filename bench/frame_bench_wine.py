#!/usr/bin/env python3
"""Times the real game's frames under Wine: frame_bench.exe in a prefix and X screen of its own.

    python3 bench/frame_bench_wine.py --bench build/windows/win/frame_bench.exe \
        --work build/windows/tests/e2e/work [--csmt 0|1] [--rounds N] [--frames N] [WIDExHIGH ...]

Uses the end-to-end harness for the prefix (copied from its template), the X server and the silent sound
device, so it needs the windows build's end-to-end template (made by any e2e test run or --prepare-template).
The screen is made large enough for each board at 32 pixels per tile. Prints what frame_bench prints.
"""

import argparse
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from harness import wine  # noqa: E402


def run(bench, work, size, csmt, rounds, frames):
    wide, high = size
    screen = (max(800, wide * 32 + 100), max(600, high * 32 + 120))
    session = wine.Session(wine.Config(bench, bench, work, "objdump"), f"frame-bench-{wide}x{high}", screen=screen)
    try:
        session.start()
        if csmt is not None:
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "csmt", "/t", "REG_DWORD",
                            "/d", str(csmt), "/f"], env=session.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
        output = session.dir / "frames.txt"
        with open(output, "wb") as out:
            subprocess.run(["wine", str(bench), str(wide), str(high), str(rounds), str(frames)], env=session.env, cwd=session.dir,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=session.log, timeout=600)
        return output.read_text()
    finally:
        session.teardown()
        session.discard(keep_prefix=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--csmt", type=int, choices=(0, 1))
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--frames", type=int, default=10, help="frames of each kind in a round")
    parser.add_argument("sizes", nargs="*", default=["20x10", "64x64", "127x127"])
    args = parser.parse_args()
    for size in args.sizes:
        wide, high = (int(n) for n in size.split("x"))
        print(run(args.bench.resolve(), args.work.resolve(), (wide, high), args.csmt, args.rounds, args.frames),
              flush=True)


if __name__ == "__main__":
    main()
