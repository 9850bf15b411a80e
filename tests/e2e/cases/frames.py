"""Frames drawn in part: after every click the screen holds exactly what a whole redraw of that state shows."""

from harness import codes
from harness.case import GameTestCase
from harness.screen import find_board, turned_clockwise

from cases.dialogs import keys
from cases.keys import read

INTEGER_SCALING = 32778


def bounds_of_difference(a, b):
    """The screen rectangle around every pixel where two crops of one rectangle differ, and how many do."""
    xs, ys, count = [], [], 0
    for at in range(0, len(a.data), 3):
        if a.data[at : at + 3] != b.data[at : at + 3]:
            count += 1
            y, x = divmod(at // 3, a.width)
            xs.append(x)
            ys.append(y)
    if not count:
        return None, 0
    ox, oy = a.origin
    return (ox + min(xs), oy + min(ys), ox + max(xs) + 1, oy + max(ys) + 1), count


def lit_as_linked(board):
    """Whether exactly the cells joined to the source show power (a pressed frame still shows the old power)."""
    sources = board.sources()
    return len(sources) == 1 and board.reached_from(sources[0]) == {
        at for at, cell in board.cells.items() if cell.powered and not cell.unpowered}


class ClippedFramesTest(GameTestCase):
    """A scripted run of clicks that powers and cuts off chains of tiles, each checked against a whole redraw."""

    def clicks_through_chains(self, board, turns):
        """Clicks that light the board outwards from the source, then four turns of the source, which cut off
        and bring back everything behind it; never the whole solution, so the game goes on."""
        source = board.sources()[0]
        order = sorted(turns, key=lambda at: abs(at[0] - source[0]) + abs(at[1] - source[1]))
        lighting = [at for at in order if at != source for _ in range(turns[at])]
        return lighting[: min(12, len(lighting) - 1)] + [source] * 4

    def check_every_click(self, columns, rows, client_size):
        session = self.session
        found_columns, found_rows, board, turns = self.read_solvable_board(session)
        self.assertEqual((found_columns, found_rows), (columns, rows))
        self.assertTrue(any(turns.values()), "the code's board is solved as scrambled")
        width, height = client_size
        for index, at in enumerate(self.clicks_through_chains(board, turns)):
            want = turned_clockwise(board.cells[at].links)
            session.click(*board.cell_centre(*at))
            # Settled on the final picture: the turned tile, lit as the links on screen say.
            info, drawn, board = session.read_board(
                columns, rows, f"click-{index}", until=lambda b: b.cells[at].links == want and lit_as_linked(b))
            if all(cell.powered for cell in board.cells.values()):
                self.fail("the scripted clicks solved the puzzle")
            self.assertLikeAWholeRedraw(drawn, board, client_size, f"click {index} on {at}")

    def assertLikeAWholeRedraw(self, drawn, board, client_size, what):
        """The screen as drawn in part equals what a whole redraw of the same state shows."""
        session, (width, height) = self.session, client_size
        # A one-pixel change of height lays the board out anew and back: two whole frames, the second of the
        # same state and layout as the one drawn in part.
        session.driver.ask(f"resize {width} {height - 1}")
        info = session.driver.ask(f"resize {width} {height}")
        redrawn = session.settled(info["client"], f"redrawn-{what}", accept=lambda crop: (
            (b := find_board(crop, board.columns, board.rows)) is not None and b.rect == board.rect))
        where, count = bounds_of_difference(drawn, redrawn)
        self.assertEqual(count, 0, f"after {what}, {count} pixels in {where} differ from a whole redraw")

    def test_at_a_whole_multiple_each_click_leaves_what_a_whole_redraw_shows(self):
        session = self.start_game(code=codes.FRAMES_20X10)
        client = session.window()["client"]
        self.check_every_click(20, 10, (client[2] - client[0], client[3] - client[1]))

    def test_at_a_fractional_scale_each_click_leaves_what_a_whole_redraw_shows(self):
        session = self.start_game(code=codes.FRAMES_20X10)
        session.command(INTEGER_SCALING)
        # 50.5 pixels per tile: every other cell edge falls inside a pixel, which nearest-neighbour sampling
        # gives to one of the two cells and the linear stage blends.
        info = session.driver.ask("resize 1010 505")
        session.read_board(20, 10, "fractional", until=lambda b: abs(b.rect[2] - b.rect[0] - 1010) <= 1)
        client = info["client"]
        self.check_every_click(20, 10, (client[2] - client[0], client[3] - client[1]))

    def test_the_cursor_outline_moved_and_hidden_leaves_what_a_whole_redraw_shows(self):
        """Arrow keys draw only the cells the outline leaves and enters, and a click that hides it draws its cell
        in the click's own frame."""
        session = self.start_game()
        client = session.window()["client"]
        size = (client[2] - client[0], client[3] - client[1])
        _, _, board = session.read_board(20, 10, "start")
        source = board.sources()[0]
        for index, key in enumerate(["Home", "Right", "Down", "Left", "Left"]):
            keys(session, key)
            drawn, board = read(session, 20, 10, f"key-{index}", until=lambda b, outlined: outlined is not None)
            self.assertLikeAWholeRedraw(drawn, board, size, f"key {index} ({key})")
        target = next(at for at, cell in board.cells.items()
                      if cell.links not in (0, 0xF) and abs(at[0] - source[0]) + abs(at[1] - source[1]) > 3)
        session.click(*board.cell_centre(*target))
        session.wait_menu_text("Moves: 1")
        drawn, board = read(session, 20, 10, "clicked", until=lambda b, outlined: outlined is None)
        self.assertLikeAWholeRedraw(drawn, board, size, f"the click on {target}")

