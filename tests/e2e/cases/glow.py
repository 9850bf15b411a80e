"""The victory glow: the won board blurred on the screen, shining past its edges into the black margin."""

import math
import time

from harness import codes, glow
from harness.case import GameTestCase
from harness.wine import wait_until

SW_MAXIMIZE = 3
# The spin starts this long after the win; a repaint seen before it comes from the paint message alone.
SPIN_STARTS_S = 7.25


def changed_rect(before, after):
    """The screen rectangle bounding the pixels that differ between two crops of the same rectangle."""
    stride = before.width * 3
    rows = [y for y in range(before.height) if before.data[y * stride:(y + 1) * stride] != after.data[
        y * stride:(y + 1) * stride]]
    if not rows:
        return None
    columns = [x for x in range(before.width) if any(
        before.data[y * stride + x * 3:y * stride + x * 3 + 3] != after.data[y * stride + x * 3:y * stride + x * 3 + 3]
        for y in rows)]
    ox, oy = before.origin
    return ox + columns[0], oy + rows[0], ox + columns[-1] + 1, oy + rows[-1] + 1


def keys(session, *names):
    session.input("key", "--delay", 20, *names)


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

    def test_the_board_under_a_closed_menu_is_repainted_with_the_glow(self):
        session = self.start_game(screen=(400, 300), code=codes.WIN_12X7)
        _, _, board, solved, _ = self.win_game(session)
        won_at = time.monotonic()
        client = session.window()["client"]
        keys(session, "alt+g")
        menu = session.settled(client, "game-menu", accept=lambda crop: crop.data != solved.data)
        covered = changed_rect(solved, menu)
        # The part of the board the menu covered, which the paint after it closes draws again.
        under = (max(covered[0], board.rect[0]), max(covered[1], board.rect[1]), min(covered[2], board.rect[2]),
                 min(covered[3], board.rect[3]))
        self.assertTrue(under[0] < under[2] and under[1] < under[3], f"the menu {covered} missed the board")
        keys(session, "Escape", "Escape")
        after = session.settled(client, "menu-closed", accept=lambda crop: crop.crop(covered).data != menu.crop(
            covered).data)
        self.assertLess(time.monotonic() - won_at, SPIN_STARTS_S, "the spin began before the repaint was seen")
        self.assertLess(glow.edge_share(after, under), glow.BLURRED_SHARE, f"the board under the menu {under}")
        self.assertLess(glow.edge_share(after, board.rect), glow.BLURRED_SHARE, "the whole board")
        session.close_window()
        self.assertExitsCleanly()

