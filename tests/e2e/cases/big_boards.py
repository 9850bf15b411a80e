"""Big boards: a 127 x 127 game on a 1280 x 1024 screen, zoomed and scrolled to its far corner with real
wheel turns and scroll-bar clicks, played there, with the map and Tab."""

import struct

from harness.case import GameTestCase
from harness.screen import find_board, turned_clockwise
from harness.wine import wait_until

from cases.dialogs import HEIGHT_EDIT, OK, SETTINGS, WIDTH_EDIT, find_dialog, keys, wait_closed
from cases.keys import outline
from cases.save import POWERED, STRIDE, TILES_AT

CMD_NEW, CMD_SAVE, CMD_LARGE_BOARDS = 32774, 32775, 32800
WM_COMMAND = 0x0111
SIDE = 127
ZOOMED_PX = 32
# Whole tiles read at once from a corner of the client: enough to find a turnable tile, small enough to read fast.
CORNER_COLUMNS, CORNER_ROWS = 8, 6


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


class BigBoardsTest(GameTestCase):
    """Large boards on: Game Settings makes the largest board, and the view reaches every tile of it."""

    def new_largest_game(self, session):
        session.command(CMD_LARGE_BOARDS)
        session.command(CMD_NEW)
        dialog = wait_until(f"the dialog {SETTINGS!r}", lambda: find_dialog(session, SETTINGS), 10)
        for edit in (WIDTH_EDIT, HEIGHT_EDIT):
            session.driver.ask(f"setitem {dialog['hwnd']} {edit} {SIDE}")
        session.driver.ask(f"post {dialog['hwnd']} {WM_COMMAND} {OK} 0")
        wait_closed(session, SETTINGS)

    def far_corner(self, session, label, until=lambda board: True):
        """The whole tiles in the client's bottom-right corner, read as a board of their own."""
        client = session.window()["client"]
        rect = (client[2] - CORNER_COLUMNS * ZOOMED_PX, client[3] - CORNER_ROWS * ZOOMED_PX, client[2], client[3])
        found = {}

        def accept(crop):
            found["board"] = find_board(crop, CORNER_COLUMNS, CORNER_ROWS)
            return found["board"] is not None and found["board"].tile_px == ZOOMED_PX and until(found["board"])

        session.settled(rect, label, accept=accept)
        return found["board"]

    def wheel(self, session, x, y, button, repeat=1, ctrl=False):
        """Real wheel notches at a screen point: button 4 turns it forward, 5 back."""
        held = ["keydown", "ctrl"] if ctrl else []
        released = ["keyup", "ctrl"] if ctrl else []
        session.input("mousemove", x, y, *held, "click", "--repeat", repeat, "--delay", 15, button, *released)

    def test_the_largest_board_is_zoomed_scrolled_and_played_in_its_far_corner(self):
        session = self.start_game(screen=(1280, 1024))
        self.new_largest_game(session)
        fitted = wait_until("the new board's window", lambda: (w := session.window()) and w, 10)
        # Fitted, the whole board is in view with no scroll bar; one Ctrl+wheel notch zooms to 32 px a tile and
        # both bars take their room from the client.
        centre = ((fitted["client"][0] + fitted["client"][2]) // 2, (fitted["client"][1] + fitted["client"][3]) // 2)
        self.wheel(session, *centre, 4, ctrl=True)
        zoomed = wait_until("scroll bars", lambda: (w := session.window()) and
                            all(z < f for z, f in zip(size(w["client"]), size(fitted["client"]))) and w, 10)

        # The wheel scrolls to the bottom; the horizontal bar's right arrow, clicked, to the right end.
        client = zoomed["client"]
        self.wheel(session, *centre, 5, repeat=60)
        session.input("mousemove", client[2] - 6, client[3] + 6, "click", "--repeat", 140, "--delay", 10, 1)
        corner = self.far_corner(session, "far-corner")

        # A tile there turns under a real click, on the screen and in the save.
        target = next(at for at, cell in corner.cells.items() if cell.links not in (0, 0xF))
        want = turned_clockwise(corner.cells[target].links)
        session.click(*corner.cell_centre(*target))
        after = self.far_corner(session, "turned", until=lambda b: b.cells[target].links == want)
        session.command(CMD_SAVE)
        session.wait_title("Torvix - saved")
        data = session.save_file()
        moves, wide, high = struct.unpack_from("<IBB", data, 16)
        self.assertEqual((moves, wide, high), (1, SIDE, SIDE))
        first_column, first_row = SIDE - CORNER_COLUMNS, SIDE - CORNER_ROWS
        for (x, y), cell in after.cells.items():
            stored = data[TILES_AT + (first_column + x) * STRIDE + first_row + y]
            self.assertEqual(stored & 0xF, cell.links, f"links of {(first_column + x, first_row + y)}")
            self.assertEqual(bool(stored & POWERED), cell.powered, f"power of {(first_column + x, first_row + y)}")

        # M shows the map in a corner; its view rectangle follows the wheel.
        keys(session, "m")
        shown = wait_until("the map", lambda: (o := outline(session.screenshot().crop(client)))[0] and o, 10)
        map_rect = shown[0]
        before = session.settled(map_rect, "map")
        self.wheel(session, *centre, 4, repeat=10)
        session.settled(map_rect, "map-moved", accept=lambda crop: crop.data != before.data)

        # Without the map, Tab puts the cursor on a lit tile with an open end, in view.
        keys(session, "m")
        wait_until("the map to go", lambda: outline(session.screenshot().crop(client))[0] is None, 10)
        keys(session, "Tab")
        ring = wait_until("the cursor", lambda: outline(session.screenshot().crop(client))[0], 10)
        self.assertEqual(size(ring), (ZOOMED_PX, ZOOMED_PX), f"the cursor's outline at {ring}")
        # The outlined tile and its neighbours in view, read as a small board.
        area = (max(ring[0] - ZOOMED_PX, client[0]), max(ring[1] - ZOOMED_PX, client[1]),
                min(ring[2] + ZOOMED_PX, client[2]), min(ring[3] + ZOOMED_PX, client[3]))
        columns, rows = size(area)[0] // ZOOMED_PX, size(area)[1] // ZOOMED_PX
        found = {}
        session.settled(area, "tab", accept=lambda crop: (b := find_board(crop, columns, rows)) and found.update(b=b) is None)
        around = found["b"]
        at = ((ring[0] - area[0]) // ZOOMED_PX, (ring[1] - area[1]) // ZOOMED_PX)
        cell = around.cells[at]
        self.assertTrue(cell.powered, f"the cursor's tile {at} of {area} is not lit")
        loose = []
        for bit, back, dx, dy in ((1, 4, 0, -1), (2, 8, 1, 0), (4, 1, 0, 1), (8, 2, -1, 0)):
            if cell.links & bit:
                there = around.cells.get((at[0] + dx, at[1] + dy))
                # A neighbour out of this picture is off the board or out of view: either may be the open end.
                if there is None or not there.links & back:
                    loose.append(bit)
        self.assertTrue(loose, f"the cursor's tile {at} of {area} has no open end")
