"""Colour-blind colours: the links' new pair on a board in play, on a locked tile, and under the victory glow."""

from cases.lock import DARK_GREY, MIDDLE_BUTTON, locked_cells
from harness import codes, glow
from harness.case import GameTestCase
from harness.screen import COLOUR_BLIND_LIT, COLOUR_BLIND_UNLIT, GREEN, RED
from harness.wine import wait_until

CMD_COLOUR_BLIND = 32810


def blue_over_red(image, rect):
    """How much more blue than red the pixels inside rect hold, on average: grey, black and the red-green pair
    hold none, the colour-blind lit colour a lot."""
    part = image.crop(rect).data
    return (sum(part[2::3]) - sum(part[0::3])) / max(len(part) // 3, 1)


class ColourBlindTest(GameTestCase):
    """Options -> Colour-blind colours on the 20 x 10 board of a fresh game."""

    def test_links_lock_and_glow_take_the_colour_blind_pair_at_once(self):
        session = self.start_game(code=codes.WIN_20X10)
        _, _, before = session.read_board(20, 10, "red-green")
        for cell in before.cells.values():
            self.assertEqual(cell.count(COLOUR_BLIND_LIT) + cell.count(COLOUR_BLIND_UNLIT), 0, "off by default")

        # The same board, every tile lit or unlit as before, now in the other pair and in no red or green.
        session.command(CMD_COLOUR_BLIND)
        _, _, after = session.read_board(20, 10, "colour-blind", until=lambda b: all(
            cell.count(GREEN) + cell.count(RED) == 0 for cell in b.cells.values()))
        for at, cell in before.cells.items():
            shown = after.cells[at]
            self.assertEqual(shown.links, cell.links, f"links of {at}")
            self.assertEqual((shown.count(COLOUR_BLIND_LIT) > 0, shown.count(COLOUR_BLIND_UNLIT) > 0),
                             (cell.powered, cell.unpowered), f"link colours of {at}")
        self.assertTrue(after.sources() and after.cells[after.sources()[0]].count(COLOUR_BLIND_LIT),
                        "the source's links are lit")

        # A locked tile keeps its darker body in the new colours; unlocked again, the game can be won.
        target = next(at for at, cell in after.cells.items() if at not in after.sources() and cell.links != 0xF)
        session.click(*after.cell_centre(*target), button=MIDDLE_BUTTON)
        wait_until("the tile to show the locked look", lambda: locked_cells(session, after) == {target}, 10)
        locked = session.screenshot("locked").crop(after.cell_rect(*target)).colours()
        self.assertGreater(locked[DARK_GREY], 20)
        self.assertGreater(locked[COLOUR_BLIND_LIT] + locked[COLOUR_BLIND_UNLIT], 0, "the locked tile's links")
        self.assertEqual(locked[GREEN] + locked[RED], 0)
        session.click(*after.cell_centre(*target), button=MIDDLE_BUTTON)
        wait_until("the tile to be unlocked", lambda: locked_cells(session, after) == set(), 10)

        # The glow blurs the board as it is drawn: every link lit, in the colour-blind lit colour.
        _, _, board, solved, _ = self.win_game(session)
        self.assertLess(glow.edge_share(solved, board.rect), glow.BLURRED_SHARE, "the won board")
        self.assertGreater(blue_over_red(solved, board.rect), 8, "the glow's colours")
        session.close_window()
        self.assertExitsCleanly()

        # The choice lives in the player's file, so the next start draws its new game in the same pair.
        session.launch()
        session.wait_window()
        session.read_board(20, 10, "second start", until=lambda b: all(
            cell.count(GREEN) + cell.count(RED) == 0 for cell in b.cells.values()))
        session.close_window()
        self.assertExitsCleanly()
