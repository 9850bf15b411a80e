"""The victory glow: the won board blurred on the screen, shining past its edges into the black margin."""

import math

from harness import codes, glow
from harness.case import GameTestCase
from harness.wine import wait_until

SW_MAXIMIZE = 3


class GlowTest(GameTestCase):
    """A won board glows, whether Direct2D blurs it or the game does."""

    def test_won_board_is_blurred_glows_past_its_edges_and_spins_on_under_the_glow(self):
        session = self.start_game(screen=(400, 300), code=codes.WIN_12X7)
        # Maximised, the board sits centred between black margins that the glow can reach.
        session.driver.ask(f"show {SW_MAXIMIZE}")
        wait_until("the maximised window", lambda: session.check_running() or session.window()["zoomed"], 5)
        shots = {}

        def before_last_click(moves):
            session.wait_menu_text(f"Moves: {moves}")
            shots["sharp"] = session.settled(session.window()["client"], "before-winning-click")

        columns, _, board, solved, _ = self.win_game(session, before_last_click)
        session.screenshot("won")
        rect, client = board.rect, session.window()["client"]
        sharp = shots["sharp"]
        self.assertGreater(glow.edge_share(sharp, rect), glow.SHARP_SHARE, "the board before the winning click")
        self.assertLess(glow.edge_share(solved, rect), glow.BLURRED_SHARE, "the won board")

        # The glow reaches 16 board pixels past the edges, fading: bright just outside, black beyond.
        scale = (rect[2] - rect[0]) / (columns * 32)
        near = glow.margin_bands(rect, client, 1, 3)
        self.assertTrue(near, f"no black margin around the board {rect} in the client {client}")
        for band in near:
            self.assertEqual(glow.mean_level(sharp, band), 0, f"margin {band} before the winning click")
            self.assertGreater(glow.mean_level(solved, band), 8, f"glow in the margin {band}")
        beyond = math.ceil(17 * scale)
        for band in glow.margin_bands(rect, client, beyond, beyond + 4):
            self.assertLess(glow.mean_level(solved, band), 1, f"margin {band} past the glow")

        self.wait_spin(session, rect, solved)
        session.close_window()
        self.assertExitsCleanly()
