"""Help for a stuck player: the H key's hint on the board on the screen, and the warning look of Show mistakes."""

import re

from cases.dialogs import keys
from cases.lock import locked_cells
from cases.save import CMD_LOAD, comb, saved_game
from harness.case import GameTestCase
from harness.screen import LINK_E, LINK_S, LINK_W, turned_clockwise
from harness.wine import wait_until

CMD_SHOW_MISTAKES = 32821
RIGHT_BUTTON = 3
POWERED = 0x10


def fewest_turns(before, after):
    """The moves a hint counts from one look of a tile to another: the fewest quarter turns either way."""
    links = before
    for turns in range(4):
        if links == after:
            return min(turns, 4 - turns)
        links = turned_clockwise(links)
    raise AssertionError(f"links {after:#x} are no turn of {before:#x}")


def links(board):
    return {at: cell.links for at, cell in board.cells.items()}


def warned(board):
    return {at for at, cell in board.cells.items() if cell.warned}


def loop_board():
    """A 20 x 10 tree with the source at (1, 1), every tile lit but (0, 0), and no tile certainly wrong; one
    clockwise turn of (5, 0) closes the loop (4, 0), (5, 0), (5, 1), (4, 1) and one turn back opens it."""
    tiles = comb(20, 10)
    tiles[(0, 0)] = LINK_E  # unlit, so the board is in play; its link leads to a tile on the board
    tiles[(4, 0)] = LINK_S | LINK_E
    tiles[(5, 0)] = LINK_E | LINK_S
    return {at: v | (POWERED if at != (0, 0) else 0) for at, v in tiles.items()}


class HelpTest(GameTestCase):
    """Game -> Hint (H) and Options -> Show mistakes on the screen."""

    def test_h_turns_one_tile_to_its_place_locks_it_and_counts_its_turns(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        self.assertEqual(warned(before), set(), "no marks while Show mistakes is off, as it is at first")
        keys(session, "h")
        _, _, after = session.read_board(20, 10, "hinted", until=lambda b: links(b) != links(before))
        changed = [at for at in before.cells if before.cells[at].links != after.cells[at].links]
        self.assertEqual(len(changed), 1, f"the tiles that turned: {changed}")
        wait_until("the hinted tile to show the locked look", lambda: locked_cells(session, after) == set(changed), 10)
        (at,) = changed
        session.wait_menu_text(f"Moves: {fewest_turns(before.cells[at].links, after.cells[at].links)}")
        self.assertConsistent(after)

    def test_h_again_and_again_wins_the_game(self):
        session = self.start_game(screen=(340, 250))
        columns, rows, board, _ = self.read_solvable_board(session)
        # A hint turns one tile, so no more hints than tiles win any board; a solved board ignores the rest.
        keys(session, "h", repeat=columns * rows)
        self.wait_glow(session, board.rect)
        # Every hint takes the fewest turns, so the win comes in at par; a helped win sets no best.
        won = re.fullmatch(r"Torvix - solved in (\d+) moves? \(par (\d+)\), \d+:\d\d", session.window()["title"])
        self.assertIsNotNone(won, session.window()["title"])
        self.assertEqual(won.group(1), won.group(2), "moves against par")

    def test_a_loop_turned_on_purpose_shows_the_warning_look_and_one_turn_back_takes_it_off(self):
        session = self.start_game()
        session.read_board(20, 10, "new game")
        (session.documents() / "Torvix.sav").write_bytes(saved_game(loop_board(), 20, 10, (1, 1)))
        session.command(CMD_SHOW_MISTAKES)
        session.command(CMD_LOAD)
        session.wait_title("Torvix - loaded")
        _, _, loaded = session.read_board(20, 10, "loaded", until=lambda b: b.cells[(5, 0)].links == LINK_E | LINK_S)
        self.assertEqual(warned(loaded), set(), "a tree with open ends has nothing certainly wrong")

        loop = {(4, 0), (5, 0), (5, 1), (4, 1)}
        session.click(*loaded.cell_centre(5, 0))
        session.wait_menu_text("Moves: 1")
        _, _, closed = session.read_board(20, 10, "loop", until=lambda b: b.cells[(5, 0)].links == LINK_S | LINK_W
                                          and warned(b) == loop)
        self.assertEqual(closed.cells[(4, 0)].links, LINK_S | LINK_E)

        session.click(*closed.cell_centre(5, 0), button=RIGHT_BUTTON)
        session.wait_menu_text("Moves: 2")
        session.read_board(20, 10, "opened", until=lambda b: links(b) == links(loaded) and warned(b) == set())
