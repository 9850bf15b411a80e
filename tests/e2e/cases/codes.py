"""Puzzle codes: a code typed into New from code..., one given on the command line, Copy puzzle code and the daily
puzzle, each checked against the board the code stands for."""

from cases.dialogs import assert_centred_on_window, find_dialog, keys, type_text, wait_closed
from harness.case import GameTestCase
from harness.wine import wait_until

CODE_DIALOG, MESSAGE = "New from Code", "Torvix"
CODE_EDIT = 1010
CMD_DAILY = 32832
# Two rows of the table of codes and boards the unit tests pin (tests/core/puzzle_code_test.cpp): the source and
# the scrambled links, a row of hex digits per board row.
TABLE = {
    "7x3-DEADBEEF-D": ((3, 1), ["894C9A8", "375BEE2", "21A7CC2"]),
    "5x4-0000002A-A": ((2, 1), ["15EB8", "85D28", "22B87", "6AD56"]),
}


def shows(board, source, rows):
    """Whether a board on the screen is that puzzle: the same links everywhere and the source where it is."""
    return board.sources() == [tuple(source)] and all(
        board.cells[(x, y)].links == int(v, 16) for y, row in enumerate(rows) for x, v in enumerate(row))


class PuzzleCodeTest(GameTestCase):
    """Codes typed, given on the command line and copied."""

    def read_puzzle(self, code, label):
        source, rows = TABLE[code]
        _, _, board = self.session.read_board(len(rows[0]), len(rows), label,
                                              until=lambda b: shows(b, source, rows))
        self.assertConsistent(board)
        return board

    def open_code_dialog(self):
        session = self.session
        keys(session, "alt+g", "f")
        dialog = wait_until("the code dialog", lambda: find_dialog(session, CODE_DIALOG), 10)
        wait_until("the code field to take the focus", lambda: session.driver.ask("focus")["focus_id"] == CODE_EDIT,
                   10)
        return find_dialog(session, CODE_DIALOG)

    def copy_code(self):
        keys(self.session, "alt+g", "c")

    def test_a_code_typed_in_new_from_code_gives_its_board_and_copy_puzzle_code_puts_it_on_the_clipboard(self):
        session = self.start_game()
        dialog = self.open_code_dialog()
        assert_centred_on_window(self, session, CODE_DIALOG)
        session.settled(dialog["window"], "code-dialog")
        # Typed in lower case: codes are read in any case.
        type_text(session, "7x3-deadbeef-d")
        keys(session, "Return")
        wait_closed(session, CODE_DIALOG)
        self.read_puzzle("7x3-DEADBEEF-D", "from-code")
        session.wait_menu_text("Moves: 0")
        self.copy_code()
        wait_until("the code on the clipboard", lambda: session.clipboard() == "7x3-DEADBEEF-D", 10)

    def test_a_mistyped_code_is_refused_with_a_message_and_the_dialog_stays_open(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        self.open_code_dialog()
        # The last two characters swapped: a typing mistake the check digit catches.
        type_text(session, "7x3-DEADBEFE-D")
        keys(session, "Return")
        message = wait_until("the message box", lambda: find_dialog(session, MESSAGE), 10)
        texts = [c["text"] for c in session.driver.ask(f"controls {message['hwnd']}")["controls"]]
        self.assertTrue(any("typing mistake" in text for text in texts), f"the message box says {texts}")
        session.settled(message["window"], "refused")
        keys(session, "Return")
        wait_until("the message box to close", lambda: find_dialog(session, MESSAGE) is None, 10)
        self.assertIsNotNone(find_dialog(session, CODE_DIALOG), "the code dialog closed with the message")
        keys(session, "Escape")
        wait_closed(session, CODE_DIALOG)
        _, _, after = session.read_board(20, 10, "after")
        self.assertEqual({at: c.links for at, c in after.cells.items()}, {at: c.links for at, c in before.cells.items()})

    def test_puzzle_on_the_command_line_starts_the_game_on_its_board(self):
        session = self.start_game(code="5x4-0000002A-a")
        self.read_puzzle("5x4-0000002A-A", "command-line")
        self.assertEqual(session.window()["title"], "Torvix")
        self.copy_code()
        wait_until("the code on the clipboard", lambda: session.clipboard() == "5x4-0000002A-A", 10)


class DailyPuzzleTest(GameTestCase):
    """Game -> Daily puzzle gives the board of the day's code."""

    def test_daily_puzzle_gives_the_board_of_the_day(self):
        session = self.start_game()
        # Asked before and after, so that a run across midnight UTC still knows both days' puzzles.
        days = [session.puzzle("daily")]
        session.command(CMD_DAILY)
        days.append(session.puzzle("daily"))
        _, _, board = session.read_board(20, 10, "daily", until=lambda b: any(
            shows(b, day["source"], day["tiles"]) for day in days))
        self.assertConsistent(board)
        keys(session, "alt+g", "c")
        wait_until("the day's code on the clipboard", lambda: session.clipboard() in [day["code"] for day in days], 10)
        self.assertTrue(session.clipboard().startswith("20x10-"))
