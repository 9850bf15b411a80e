#!/usr/bin/env python3
"""Chooses the puzzle codes of the end-to-end cases, or checks the ones chosen (harness/codes.py), from the boards
the game's own generator makes under Wine.

    python3 pick_codes.py --codes build/windows/tests/e2e/torvix_e2e_codes.exe [--check] [--first HEX] [--count N]

Each need is a board size and a test on the board the player sees, made with the harness's own solver, so a code
fits a case exactly when the case's reading of the screen finds what it needs there.
"""

import argparse
import collections
import json
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from harness import codes  # noqa: E402
from harness.case import solve  # noqa: E402
from harness.screen import BoardView, Cell, turned_clockwise  # noqa: E402


def view(puzzle):
    rows = puzzle["tiles"]
    cells = {(x, y): Cell(collections.Counter(), int(v, 16), True) for y, row in enumerate(rows)
             for x, v in enumerate(row)}
    return BoardView((0, 0, 0, 0), 32, 32, 32, len(rows[0]), len(rows), cells, 0)


def solved(board, source):
    return len(board.reached_from(tuple(source))) == len(board.cells)


def turned(board, at, times):
    for _ in range(times):
        board.cells[at].links = turned_clockwise(board.cells[at].links)


def clicks_between(low, high):
    """A board the solver wins in low to high clicks: more than one, and fewer than most boards of its size need
    (about 75 for 10 x 6, 105 for 12 x 7 and 250 for 20 x 10), so that the case is quick."""
    def fits(puzzle):
        turns = solve(view(puzzle))
        return turns is not None and low <= sum(turns.values()) <= high
    return fits


def corner_turn_leaves_it_unsolved(puzzle):
    """SettingsStressTest turns the corner tile back and forth: neither picture may be a solved board."""
    board = view(puzzle)
    if solved(board, puzzle["source"]):
        return False
    turned(board, (0, 0), 1)
    return not solved(board, puzzle["source"])


def chains_never_solve(puzzle):
    """ClippedFramesTest's scripted clicks (lighting outwards, then four turns of the source) never win."""
    from cases.frames import ClippedFramesTest
    board = view(puzzle)
    turns = solve(board)
    if not turns or not any(turns.values()):
        return False
    for at in ClippedFramesTest.clicks_through_chains(None, board, turns):
        turned(board, at, 1)
        if solved(board, puzzle["source"]):
            return False
    return True


def a_placed_tile_that_never_solves_alone(puzzle):
    """MenuWrapTest turns one tile a hundred times: the one it picks is in place, and none of its four looks wins."""
    board = view(puzzle)
    turns = solve(board)
    if not turns or not any(turns.values()):
        return False
    target = min(turns, key=lambda at: turns[at] != 0)
    if turns[target]:
        return False
    for _ in range(4):
        turned(board, target, 1)
        if solved(board, puzzle["source"]):
            return False
    return True


NEEDS = {
    "WIN_10X6": (10, 6, clicks_between(2, 50)),
    "WIN_12X7": (12, 7, clicks_between(2, 75)),
    "WIN_20X10": (20, 10, clicks_between(2, 185)),
    "STRESS_18X10": (18, 10, corner_turn_leaves_it_unsolved),
    "FRAMES_20X10": (20, 10, chains_never_solve),
    "WRAP_6X3": (6, 3, a_placed_tile_that_never_solves_alone),
}


def run_tool(tool, prefix, *command):
    with tempfile.TemporaryFile() as out:
        env = {"WINEPREFIX": str(prefix), "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
               "PATH": "/usr/bin:/bin"}
        subprocess.run(["wine", str(tool), *command], env=env, stdin=subprocess.DEVNULL, stdout=out, check=True,
                       timeout=600)
        out.seek(0)
        return [json.loads(line) for line in out.read().decode().splitlines() if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--codes", type=Path, required=True)
    parser.add_argument("--prefix", type=Path, default=Path(tempfile.gettempdir()) / "torvix-pick-codes")
    parser.add_argument("--check", action="store_true", help="check the codes in harness/codes.py")
    parser.add_argument("--first", default="0")
    parser.add_argument("--count", type=int, default=2000)
    options = parser.parse_args()
    failed = False
    for name, (wide, high, fits) in NEEDS.items():
        if options.check:
            puzzle = run_tool(options.codes, options.prefix, "board", getattr(codes, name))[0]
            ok = puzzle["code"].startswith(f"{wide}x{high}-") and fits(puzzle)
            print(f"{name} = {puzzle['code']}: {'fits' if ok else 'DOES NOT FIT'}")
            failed |= not ok
            continue
        found = next((p["code"] for p in run_tool(options.codes, options.prefix, "boards", str(wide), str(high),
                                                   options.first, str(options.count)) if fits(p)), None)
        print(f"{name} = {found!r}")
        failed |= found is None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
