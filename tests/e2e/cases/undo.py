"""Undo, Redo and Restart with real keys: turns taken back and replayed, and an accidental New game taken back."""

from cases.dialogs import SETTINGS, keys, links, open_dialog, wait_closed
from harness import codes
from harness.case import GameTestCase
from harness.wine import wait_until


def powers(board):
    return {at: cell.powered for at, cell in board.cells.items()}


class UndoTest(GameTestCase):
    """Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on the board on the screen."""

    def test_ctrl_z_takes_a_turn_back_and_ctrl_y_or_ctrl_shift_z_plays_it_again(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        _, after = self.turn_a_tile(session, before)
        session.wait_menu_text("Moves: 1")

        keys(session, "ctrl+z")
        _, _, undone = session.read_board(20, 10, "undone", until=lambda b: links(b) == links(before))
        session.wait_menu_text("Moves: 0")
        self.assertEqual(powers(undone), powers(before), "the power shown after the undo")
        self.assertConsistent(undone)

        for redo in ("ctrl+y", "ctrl+shift+z"):
            keys(session, redo)
            _, _, redone = session.read_board(20, 10, redo, until=lambda b: links(b) == links(after))
            session.wait_menu_text("Moves: 1")
            self.assertEqual(powers(redone), powers(after), f"the power shown after {redo}")
            keys(session, "ctrl+z")
            session.read_board(20, 10, "undone-again", until=lambda b: links(b) == links(before))
            session.wait_menu_text("Moves: 0")

    def test_undo_after_an_accidental_new_game_brings_back_the_board_on_screen(self):
        session = self.start_game()
        _, _, first = session.read_board(20, 10, "first")
        _, played = self.turn_a_tile(session, first, "played")
        session.wait_menu_text("Moves: 1")

        # Enter takes the dialog's OK at once: the slip this is for.
        open_dialog(session, ("alt+g", "n"), SETTINGS)
        keys(session, "Return")
        wait_closed(session, SETTINGS)
        session.wait_menu_text("Moves: 0")
        session.read_board(20, 10, "replaced", until=lambda b: links(b) != links(played))
        # Keys go to the active window. Without a window manager the system does not always hand activation
        # back to the game when the dialog closes, so a click on the caption does, as a player would.
        info = session.window()
        if session.driver.ask("focus")["active"] != info["hwnd"]:
            window, bar = info["window"], info["menubar"]
            session.click((window[0] + window[2]) // 2, (window[1] + bar[1]) // 2)
        wait_until("the game window to be active", lambda: session.driver.ask("focus")["active"] == info["hwnd"], 10)

        keys(session, "ctrl+z")
        _, _, back = session.read_board(20, 10, "back", until=lambda b: links(b) == links(played))
        session.wait_menu_text("Moves: 1")
        self.assertEqual(powers(back), powers(played))
        self.assertEqual(session.window()["title"], "Torvix")

        keys(session, "ctrl+y")
        session.read_board(20, 10, "new-again", until=lambda b: links(b) != links(played))
        session.wait_menu_text("Moves: 0")

    def test_the_game_is_won_after_an_undo_and_a_redo(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)

        def undo_and_redo_the_last_turn(moves):
            self.assertGreater(moves, 0, "the code's board needs more than one click")
            keys(session, "ctrl+z")
            session.wait_menu_text(f"Moves: {moves - 1}")
            keys(session, "ctrl+y")
            session.wait_menu_text(f"Moves: {moves}")

        # win_game returns once the glow shows the win.
        _, _, _, _, moves = self.win_game(session, before_last_click=undo_and_redo_the_last_turn)
        session.wait_menu_text(f"Moves: {moves}")
