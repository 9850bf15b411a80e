"""What every case shares: a session tied to the test's lifetime, the player's assertions and board helpers."""

import signal
import unittest

from harness import glow, wine
from harness.screen import BLUE, DIRECTIONS, OPPOSITE, turned_clockwise, turned_counter_clockwise

# Buttons as real clicks name them.
LEFT_BUTTON = 1
RIGHT_BUTTON = 3

# ----------------------------------------------------------------------------------------------------------------
# Test scaffolding


def test_failed(test):
    """Whether a failure or error of this test has been reported so far (unittest's outcome object reads as a
    success again inside tearDown and cleanups, so the result's lists are what tells)."""
    result = getattr(getattr(test, "_outcome", None), "result", None)
    return result is not None and any(case is test for case, _ in result.failures + result.errors)


def open_session(test, name, **options):
    """A started session whose teardown is registered with the test (or, for a class, with the class)."""
    session = wine.Session(wine.CONFIG, name, **options)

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
        if wine.stop_requested():
            self.skipTest("the harness was asked to stop")
        signal.alarm(wine.CASE_BUDGET_S)
        self.addCleanup(signal.alarm, 0)

    def start_game(self, code=None, **options):
        """A session with the game started and its window shown, on the puzzle of a code (/puzzle CODE) when one
        is given; options go to Session."""
        self.session = open_session(self, self.id().split(".", 1)[-1], **options)
        self.session.launch(*(("/puzzle", code) if code else ()))
        self.session.wait_window()
        return self.session

    def assertExitsCleanly(self, timeout=10):
        status = self.session.wait_exit(timeout)
        self.assertEqual(status, 0, "the game's exit code")

    def turn_a_tile(self, session, before, label="turned", button=LEFT_BUTTON, among=lambda at, cell: True):
        """Clicks the first tile that among() accepts whose turn shows (one with four links looks the same after
        it; a right click, RIGHT_BUTTON, needs one whose two quarter turns differ too) and reads the board until it
        shows the turn; returns the tile and the board after it."""
        back = button == RIGHT_BUTTON
        turned = turned_counter_clockwise if back else turned_clockwise

        def shows_the_turn(cell):
            return cell.links != 0xF and (not back or turned_clockwise(cell.links) != turned(cell.links))

        target = next(at for at, cell in before.cells.items() if shows_the_turn(cell) and among(at, cell))
        session.click(*before.cell_centre(*target), button=button)
        want = turned(before.cells[target].links)
        _, _, after = session.read_board(before.columns, before.rows, label,
                                         until=lambda b: b.cells[target].links == want)
        return target, after

    def read_solvable_board(self, session):
        """The board on the screen as first read: (columns, rows, its picture, the quarter turns per cell that
        solve it, found from that picture)."""
        info = session.window()
        work, window, client = info["work"], info["window"], info["client"]
        frame = (window[2] - window[0] - (client[2] - client[0]), window[3] - window[1] - (client[3] - client[1]))
        # The board is lowered to what the screen holds at 32 px per tile beside the frame.
        columns = min(20, (work[2] - work[0] - frame[0]) // 32)
        rows = min(10, (work[3] - work[1] - frame[1]) // 32)
        _, _, board = session.read_board(columns, rows, "scrambled")
        turns = solve(board)
        self.assertIsNotNone(turns, "no orientation of the tiles shown joins them all")
        return columns, rows, board, turns

    def win_game(self, session, before_last_click=None):
        """Solves the board on the screen with real clicks; returns (columns, rows, the board as first read, the
        client area showing the won board under its glow, the number of clicks). The game must have been started
        from a code whose board needs clicks (harness/codes.py). before_last_click, when given, is called with the number of clicks so far just before the winning one."""
        columns, rows, board, turns = self.read_solvable_board(session)
        clicks = [at for at, turn in turns.items() for _ in range(turn)]
        self.assertTrue(clicks, "the board is solved as scrambled; the case needs a code whose board is not")
        for moves, at in enumerate(clicks):
            if moves == len(clicks) - 1 and before_last_click:
                before_last_click(moves)
            session.click(*board.cell_centre(*at))
        moves = len(clicks)
        solved = self.wait_glow(session, board.rect)
        return columns, rows, board, solved, moves

    def wait_glow(self, session, board_rect, label="solved"):
        """The client area once it shows the won board: blurred by the glow, its tiles no longer readable."""
        return session.settled(session.window()["client"], label, accept=lambda crop: glow.is_blurred(crop, board_rect))

    def wait_spin(self, session, board_rect, solved, label="spinning", timeout=20):
        """The client area once tiles spin under the glow: the blurred board no longer looks as when it was won."""
        return session.settled(session.window()["client"], label, timeout, moving=True, accept=lambda crop: (
            glow.is_blurred(crop, board_rect) and crop.crop(board_rect).data != solved.crop(board_rect).data))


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
