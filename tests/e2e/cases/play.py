"""Playing: real clicks on tiles and margins, the integer-scaling option, and a won game."""

from harness import codes
from harness.case import GameTestCase
from harness.screen import off_palette
from harness.wine import wait_until


class PlayTest(GameTestCase):
    """Real mouse clicks on the board."""

    def test_click_turns_the_tile_a_quarter_turn_clockwise_and_counts_the_move(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        target, after = self.turn_a_tile(session, before, "after", among=lambda at, _: at not in before.sources())
        session.wait_menu_text("Moves: 1")
        _, client, _ = session.read_board(20, 10, "after")
        self.assertEqual(session.window()["title"], "Torvix")
        changed = [at for at in before.cells if at != target and before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [], "tiles other than the clicked one turned")
        self.assertEqual(off_palette(client), [])
        self.assertConsistent(after)

    def test_clicks_in_the_margin_around_the_board_change_nothing(self):
        session = self.start_game()
        # Twice the board's size fits 1400 x 700 and leaves a margin of 60 px across and 30 px down.
        info = session.driver.ask("resize 1400 700")
        client = info["client"]
        _, _, before = session.read_board(20, 10, "before", until=lambda b: b.rect[0] - client[0] == 60)
        self.assertBoardAt(before, client, (60, 30), (1280, 640))
        for x, y in ((30, 350), (1370, 350), (700, 15), (700, 685), (59, 29)):
            session.click(client[0] + x, client[1] + y)
        # The margin clicks were handled before this one: had any counted, the counter would pass 1.
        target, after = self.turn_a_tile(session, before, "after")
        session.wait_menu_text("Moves: 1")
        changed = [at for at in before.cells if before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [target])


class ScalingTest(GameTestCase):
    """The integer-scaling option (menu command 32778) in a window that is no whole multiple of the board."""

    def shrink_window(self):
        """A 1000 x 600 client: one whole multiple of the 640 x 320 board fits, 1.5625 times the board fills it."""
        session = self.start_game()
        client = session.driver.ask("resize 1000 600")["client"]
        _, crop, board = session.read_board(20, 10, "on", until=lambda b: b.tile_px == 32)
        self.assertBoardAt(board, client, (180, 140), (640, 320))
        self.assertEqual(off_palette(crop), [])
        return session, client

    def test_off_fills_the_window_and_on_again_snaps_the_window_to_a_whole_multiple(self):
        session, client = self.shrink_window()
        session.command(32778)
        _, _, board = session.read_board(20, 10, "off", until=lambda b: b.tile_px != 32)
        self.assertBoardAt(board, client, (0, 50), (1000, 500), tolerance=1)
        self.assertConsistent(board)

        session.command(32778)
        snapped = wait_until("the window to snap to a whole multiple", lambda: (w := session.window())
                             and w["client"][2] - w["client"][0] == 640 and w, 5)
        self.assertEqual(snapped["client"][:2], client[:2], "the window's top-left moved")
        self.assertEqual(snapped["client"][3] - snapped["client"][1], 320)
        _, crop, board = session.read_board(20, 10, "on-again")
        self.assertBoardAt(board, snapped["client"], (0, 0), (640, 320))
        self.assertEqual(off_palette(crop), [])

class WinTest(GameTestCase):
    """Solving a puzzle with real clicks, on a screen small enough for a quick one."""

    def test_solved_board_glows_ignores_clicks_and_starts_spinning(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        _, _, board, solved, moves = self.win_game(session)
        session.wait_menu_text(f"Moves: {moves}")

        # Pressed before the celebration starts, so by the time tiles spin it has long been handled.
        session.click(*board.cell_centre(0, 0))
        self.wait_spin(session, board.rect, solved)
        session.wait_menu_text(f"Moves: {moves}")
