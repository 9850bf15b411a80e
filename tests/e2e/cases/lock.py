"""Locking tiles with a real middle click and a real Shift+click: the locked look, and clicks a locked tile ignores."""

from cases.dialogs import keys
from harness.case import GameTestCase
from harness.screen import GREY, turned_clockwise
from harness.wine import wait_until

MIDDLE_BUTTON = 2
# A locked tile's body: the grey at half its brightness.
DARK_GREY = (64, 64, 64)


def locked_cells(session, board):
    """The cells whose body shows the locked look, and none of the plain grey."""
    shot = session.screenshot()
    locked = set()
    for at in board.cells:
        colours = shot.crop(board.cell_rect(*at)).colours()
        # The source's disc covers most of its body, so a few pixels of it are enough.
        if colours[DARK_GREY] >= 20 and colours[GREY] == 0:
            locked.add(at)
    return locked


class LockTest(GameTestCase):
    """Locks on the 20 x 10 board of a fresh game."""

    def test_a_middle_click_and_a_shift_click_lock_tiles_that_clicks_then_leave_alone(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        # The source, always lit, shows the locked look powered; a tile whose turn shows (one with four links
        # looks the same after it) shows it unpowered, as every tile but the source may be.
        shifted = before.sources()[0]
        turnable = [at for at, cell in before.cells.items() if cell.links != 0xF and at != shifted]
        middle, other = turnable[0], turnable[-1]
        self.assertEqual(locked_cells(session, before), set(), "a new game has no locked tile")

        session.click(*before.cell_centre(*middle), button=MIDDLE_BUTTON)
        x, y = before.cell_centre(*shifted)
        session.input("mousemove", x, y, "keydown", "shift", "click", 1, "keyup", "shift", timeout=10)
        wait_until("the two tiles to show the locked look",
                   lambda: locked_cells(session, before) == {middle, shifted}, 10)
        session.settled(session.window()["client"], "locked-board")

        # Left and right clicks on the locked tiles; the click on another tile after them shows they were handled.
        for at in (middle, shifted):
            session.click(*before.cell_centre(*at))
            session.click(*before.cell_centre(*at), button=3)
        session.click(*before.cell_centre(*other))
        session.wait_menu_text("Moves: 1")
        want = turned_clockwise(before.cells[other].links)
        _, _, after = session.read_board(20, 10, "after", until=lambda b: b.cells[other].links == want)
        changed = [at for at in before.cells if before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [other], "the tiles that turned")
        self.assertEqual(locked_cells(session, after), {middle, shifted})

        # Undo takes the turn back, then the locks, without touching the counter for a lock.
        keys(session, "ctrl+z")
        session.wait_menu_text("Moves: 0")
        keys(session, "ctrl+z")
        wait_until("the Shift+click's lock to come off", lambda: locked_cells(session, before) == {middle}, 10)
        session.wait_menu_text("Moves: 0")
