"""The first window: what a new player sees, ways out, and the fit to small monitors."""

import signal
import unittest

from harness import wine
from harness.case import GameAssertions, GameTestCase, open_session, test_failed
from harness.screen import off_palette


class FreshStartTest(GameAssertions, unittest.TestCase):
    """The first window of a new player (no save file), on a monitor with room for 64 px tiles; one session,
    looked at without changing it."""

    @classmethod
    def setUpClass(cls):
        if wine.stop_requested():
            raise unittest.SkipTest("the harness was asked to stop")
        signal.alarm(wine.CASE_BUDGET_S)
        cls.session = open_session(cls, cls.__name__)
        try:
            cls.session.launch()
            cls.session.wait_window()
            cls.info, cls.client, cls.board = cls.session.read_board(20, 10, "start")
        except BaseException:
            cls.session.failed = True
            raise
        finally:
            signal.alarm(0)

    def setUp(self):
        signal.alarm(wine.CASE_BUDGET_S)
        self.addCleanup(signal.alarm, 0)

    def tearDown(self):
        self.session.failed |= test_failed(self)

    def test_window_is_a_visible_top_level_torvix_window_with_a_menu(self):
        info = self.session.window()
        self.assertEqual(info["class"], "TorvixApp")
        self.assertEqual(info["title"], "Torvix")
        self.assertTrue(info["visible"], "IsWindowVisible")
        self.assertFalse(info["iconic"], "the window starts minimised")
        self.assertTrue(info["menu"], "GetMenu is null")
        self.session.wait_menu_text("Moves: 0")

    def test_client_area_shows_a_20_by_10_board_in_the_tile_colours_only(self):
        self.assertIsNotNone(self.board, "no 20 x 10 grid of grey tiles in the client area")
        # Integer scaling is on by default, so the board is the tile sheet enlarged by nearest neighbour: no
        # colour may be blended.
        self.assertEqual(off_palette(self.client), [])
        self.assertConsistent(self.board)

    def test_board_is_one_spanning_tree_of_links(self):
        # A spanning tree of n cells has n - 1 edges, each seen as a link at both of its ends; turning tiles
        # moves links but never adds or removes one.
        link_ends = sum(bin(cell.links).count("1") for cell in self.board.cells.values())
        self.assertEqual(link_ends, 2 * (20 * 10 - 1))

    def test_window_is_centred_on_the_work_area_with_64_px_tiles(self):
        work = self.session.driver.ask("workarea")
        self.assertEqual(self.info["work"], work["spi"], "the monitor's work area and SPI_GETWORKAREA differ")
        self.assertEqual(self.board.tile_px, 64)
        client = self.info["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (1280, 640))
        self.assertBoardAt(self.board, client, (0, 0), (1280, 640))
        self.assertCentredOn(self.info["window"], self.info["work"])

class QuitTest(GameTestCase):
    """Every way out ends the process with exit code 0."""

    def test_close_message_ends_the_process_with_code_0(self):
        self.start_game().close_window()
        self.assertExitsCleanly()

    def test_exit_command_ends_the_process_with_code_0(self):
        self.start_game().command(105)
        self.assertExitsCleanly()


class ScreenFitTest(GameTestCase):
    """The first window fits the monitor it opens on: smaller tiles, then a smaller board."""

    def test_a_monitor_too_small_for_64_px_tiles_gets_32_px_tiles(self):
        session = self.start_game(screen=(1280, 1024))
        info, client, board = session.read_board(20, 10)
        self.assertEqual(board.tile_px, 32)
        self.assertBoardAt(board, info["client"], (0, 0), (640, 320))
        self.assertCentredOn(info["window"], info["work"])

    def test_a_monitor_too_small_for_the_board_gets_fewer_columns(self):
        # 600 px hold 18 columns of 32 px beside the frame; 400 px would hold 11 rows, and rows are only
        # ever lowered, so the board stays 10 high.
        session = self.start_game(screen=(600, 400))
        info, client, board = session.read_board(18, 10)
        self.assertEqual(board.tile_px, 32)
        self.assertBoardAt(board, info["client"], (0, 0), (576, 320))
        self.assertCentredOn(info["window"], info["work"])
        self.assertConsistent(board)
