"""Playing from the keyboard: real key presses move the cursor, turn tiles, win a game and work the menu."""

from harness import codes
from harness.case import GameTestCase
from harness.screen import channel_mask, find_board, turned_clockwise
from harness.wine import wait_until

from cases.dialogs import ABOUT, SETTINGS, find_dialog, keys, open_dialog, wait_closed
from cases.lock import MIDDLE_BUTTON, locked_cells

CMD_INTEGER_SCALING = 32778
SETTINGS_BYTES = 16


def outline(crop):
    """The white pixels of a picture: (their bounding screen rectangle, how many), or (None, 0) without any.
    White is in no tile's picture; only the cursor's outline draws it."""
    red, green, blue = (channel_mask(crop, c, 224, 255) for c in range(3))
    white = [(int.from_bytes(r, "big") & int.from_bytes(g, "big") & int.from_bytes(b, "big")).to_bytes(len(r), "big")
             for r, g, b in zip(red, green, blue)]
    ys = [y for y, line in enumerate(white) if 1 in line]
    if not ys:
        return None, 0
    left = min(line.find(1) for line in white if 1 in line)
    right = max(line.rfind(1) for line in white if 1 in line) + 1
    ox, oy = crop.origin
    return (ox + left, oy + ys[0], ox + right, oy + ys[-1] + 1), sum(line.count(1) for line in white)


def read(session, columns, rows, label, until=lambda board, outlined: True):
    """The board and the client's picture once it has settled on a full grid that until() accepts; until() is
    also given the outline's rectangle, or None when no outline is shown."""
    info = session.window()
    found = {}

    def accept(crop):
        found["board"] = find_board(crop, columns, rows)
        return found["board"] is not None and until(found["board"], outline(crop)[0])

    crop = session.settled(info["client"], label, accept=accept)
    return crop, found["board"]


class KeyboardTest(GameTestCase):
    """The cursor and Enter, with real key presses."""

    def walk(self, start, end):
        """Arrow keys from one cell to another; returns where the cursor now is."""
        (x0, y0), (x1, y1) = start, end
        if x1 != x0:
            keys(self.session, "Right" if x1 > x0 else "Left", repeat=abs(x1 - x0))
        if y1 != y0:
            keys(self.session, "Down" if y1 > y0 else "Up", repeat=abs(y1 - y0))
        return end

    def assertOutlineOn(self, board, crop, cell):
        """The outline is exactly round the given cell: its white pixels reach the cell's edges (to a pixel, as a
        fractional scale blends them) and fill most of a ring two tile pixels wide."""
        rect, count = outline(crop)
        want = board.cell_rect(*cell)
        self.assertIsNotNone(rect, f"no outline on the screen; want it round {cell} at {want}")
        for got, edge in zip(rect, want):
            self.assertLessEqual(abs(got - edge), 1, f"outline at {rect}; want it round cell {cell} at {want}")
        side = want[2] - want[0]
        stroke = max(2, side * 2 // 32)
        self.assertGreaterEqual(count, 0.8 * 4 * stroke * (side - stroke), f"outline round {cell} is broken")

    def test_a_board_is_solved_from_the_keyboard_alone(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        columns, rows, board, turns = self.read_solvable_board(session)
        self.assertTrue(any(turns.values()), "the code's board is solved as scrambled")
        # Any arrow key shows the cursor on the source first; Home then keeps it there.
        keys(session, "Down", "Home")
        at = board.sources()[0]
        moves = 0
        for row in range(rows):
            # Along each row and back along the next, so the cursor never goes far.
            for column in range(columns) if row % 2 == 0 else reversed(range(columns)):
                turn = turns[(column, row)]
                if not turn:
                    continue
                at = self.walk(at, (column, row))
                # Three quarter turns are one turn back: Shift+Enter.
                if turn == 3:
                    keys(session, "shift+Return")
                    moves += 1
                else:
                    keys(session, "Return", repeat=turn)
                    moves += turn
        # The glow comes only with the win; the outline stays on top of it.
        crop = self.wait_glow(session, board.rect)
        session.wait_menu_text(f"Moves: {moves}")
        self.assertOutlineOn(board, crop, at)

    def test_the_outline_is_on_the_cursor_cell_and_follows_the_board_at_every_size(self):
        session = self.start_game()
        _, _, board = session.read_board(20, 10, "before")
        source = board.sources()[0]
        keys(session, "Left")
        # Past the right edge if the source is near it: the cursor stops in the last column.
        keys(session, "Right", repeat=3)
        keys(session, "Up")
        cell = (min(source[0] + 3, 19), source[1] - 1)
        # The default screen shows the board at 64 px per tile; 1000 x 600 holds it at 32 px with a margin, and
        # without integer scaling the board fills 1000 x 500 at 50 px.
        crop, board = read(session, 20, 10, "64px", until=lambda b, outlined: outlined)
        self.assertEqual(board.tile_px, 64)
        self.assertOutlineOn(board, crop, cell)
        session.driver.ask("resize 1000 600")
        crop, board = read(session, 20, 10, "32px", until=lambda b, outlined: b.tile_px == 32)
        self.assertOutlineOn(board, crop, cell)
        session.command(CMD_INTEGER_SCALING)
        crop, board = read(session, 20, 10, "50px", until=lambda b, outlined: b.tile_px == 50)
        self.assertOutlineOn(board, crop, cell)

        # A click elsewhere hides it; the next arrow key brings it back on the source.
        target = next(at for at, c in board.cells.items() if at != cell and c.links != 0xF)
        session.click(*board.cell_centre(*target))
        session.wait_menu_text("Moves: 1")
        read(session, 20, 10, "clicked", until=lambda b, outlined: outlined is None)
        keys(session, "Up")
        crop, board = read(session, 20, 10, "back", until=lambda b, outlined: outlined)
        self.assertOutlineOn(board, crop, source)

    def test_ctrl_s_then_ctrl_o_brings_back_the_game_saved(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "new")
        source = before.sources()[0]
        target = next(at for at, c in before.cells.items() if c.links != 0xF and at != source)
        keys(session, "Home")
        self.walk(source, target)
        keys(session, "Return")
        want = turned_clockwise(before.cells[target].links)
        _, _, saved = session.read_board(20, 10, "saved", until=lambda b: b.cells[target].links == want)
        session.wait_menu_text("Moves: 1")
        keys(session, "ctrl+s")
        session.wait_title("Torvix - saved")

        keys(session, "Return")
        session.wait_menu_text("Moves: 2")
        keys(session, "ctrl+o")
        session.wait_title("Torvix - loaded")
        crop, loaded = read(session, 20, 10, "loaded", until=lambda b, outlined: b.cells[target].links == want)
        session.wait_menu_text("Moves: 1")
        self.assertEqual({at: c.links for at, c in loaded.cells.items()},
                         {at: c.links for at, c in saved.cells.items()})
        self.assertConsistent(loaded)
        self.assertIsNone(outline(crop)[0], "a loaded game shows the cursor before any arrow key")


class MenuKeysTest(GameTestCase):
    """F1, F2 and Ctrl+N open their dialogs; a key pressed in a dialog stays in the dialog."""

    def test_menu_keys_open_their_dialogs_and_keys_in_a_dialog_stay_there(self):
        session = self.start_game()
        wait_until("the settings file", lambda: (d := session.save_file()) is not None and len(d) == SETTINGS_BYTES, 10)
        open_dialog(session, ("F1",), ABOUT)
        # In the About box these are no commands of the game: no save, no Game Settings over it.
        keys(session, "ctrl+s", "F2", "ctrl+n")
        keys(session, "Return")
        wait_closed(session, ABOUT)
        session.wait_active()
        # The game handles its messages in order, so once the cursor shows, a command that those keys had
        # sent it would have run, and a dialog it opened would hold the arrow key.
        keys(session, "Home")
        read(session, 20, 10, "after-about", until=lambda b, outlined: outlined)
        self.assertIsNone(find_dialog(session, SETTINGS), "a key pressed in the About box opened Game Settings")
        self.assertEqual(len(session.save_file()), SETTINGS_BYTES, "a key pressed in the About box saved the game")
        self.assertEqual(session.window()["title"], "Torvix")

        for menu_key in ("ctrl+n", "F2"):
            open_dialog(session, (menu_key,), SETTINGS)
            keys(session, "Escape")
            wait_closed(session, SETTINGS)
            session.wait_active()

    def test_restart_and_unlock_all_have_a_letter_and_a_key_of_their_own(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "new")
        for restart in (("alt+g", "e"), ("ctrl+r",)):
            self.turn_a_tile(session, before, f"turned-before-{restart[-1]}")
            session.wait_menu_text("Moves: 1")
            keys(session, *restart)
            session.wait_menu_text("Moves: 0")

        at = next(at for at in before.cells if at not in before.sources())
        session.click(*before.cell_centre(*at), button=MIDDLE_BUTTON)
        wait_until("the locked look", lambda: locked_cells(session, before) == {at}, 10)
        keys(session, "ctrl+u")
        wait_until("the lock to come off", lambda: not locked_cells(session, before), 10)
