"""A won game saved and loaded: its fully joined board is played on, whichever step brings it back."""

from cases.lock import MIDDLE_BUTTON, locked_cells
from harness import codes
from harness.case import GameTestCase
from harness.wine import wait_until

CMD_START_GAME, CMD_SAVE, CMD_LOAD = 32771, 32775, 32776
CMD_UNDO, CMD_RESTART, CMD_UNLOCK_ALL = 32779, 32781, 32782


def all_lit(board):
    return all(cell.powered for cell in board.cells.values())


class JoinedBoardTest(GameTestCase):
    """The board of a loaded won game, lit and not won, brought back by Restart and Undo, Unlock all, and the
    Undo of a New."""

    def test_a_loaded_won_game_takes_the_next_click_after_each_step_that_brings_it_back(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        columns, rows, _, _, moves = self.win_game(session)
        # At once: the tiles spin some seven seconds after the win, and a save then holds the spun board.
        session.command(CMD_SAVE)
        session.wait_title("Torvix - saved")

        def restart_then_undo(board):
            session.command(CMD_RESTART)
            session.wait_menu_text("Moves: 0")
            session.command(CMD_UNDO)

        def lock_then_unlock_all(board):
            at = next(iter(board.cells))
            session.click(*board.cell_centre(*at), button=MIDDLE_BUTTON)
            wait_until("the locked look", lambda: locked_cells(session, board) == {at}, 10)
            session.command(CMD_UNLOCK_ALL)
            wait_until("the lock to come off", lambda: not locked_cells(session, board), 10)

        def new_then_undo(board):
            session.command(CMD_START_GAME)
            session.wait_menu_text("Moves: 0")
            session.command(CMD_UNDO)

        variants = (("Restart, then Undo", restart_then_undo), ("a middle click, then Unlock all", lock_then_unlock_all),
                    ("New, then Undo", new_then_undo))
        for name, bring_back in variants:
            with self.subTest(name):
                # Another game, then the won one loaded over it: fully joined, and not won.
                session.command(CMD_START_GAME)
                session.wait_menu_text("Moves: 0")
                session.command(CMD_LOAD)
                session.wait_title("Torvix - loaded")
                session.wait_menu_text(f"Moves: {moves}")
                # A board read tile by tile is drawn plain: under the glow it cannot be read.
                _, _, loaded = session.read_board(columns, rows, "loaded", until=all_lit)

                bring_back(loaded)
                session.wait_menu_text(f"Moves: {moves}")
                _, _, back = session.read_board(columns, rows, "brought-back", until=all_lit)
                self.turn_a_tile(session, back, "clicked")
                session.wait_menu_text(f"Moves: {moves + 1}")
