#!/usr/bin/env python3
"""The end-to-end harness's board reader, run on pictures made from the game's own tile sheet, without Wine."""

import random
import struct
import unittest
from pathlib import Path

from harness.screen import (COLOUR_BLIND_LIT, COLOUR_BLIND_UNLIT, GREEN, LINK_E, LINK_N, LINK_S, LINK_W, RED, Image,
                            find_board)

SHEET = Path(__file__).resolve().parents[2] / "res" / "tiles.bmp"
TILE = 32
POWERED = 0x10
PRESSED, NORMAL, SOURCE_PRESSED, SOURCE = range(4)  # the sheet's columns
VERTICAL, HORIZONTAL, CROSS = LINK_N | LINK_S, LINK_E | LINK_W, 15


def load_sheet(path):
    """The sheet as rows of RGB bytes, top row first (an 8-bit palettised BMP is stored bottom-up)."""
    blob = path.read_bytes()
    offset, = struct.unpack_from("<I", blob, 10)
    header, width, height, _, bits = struct.unpack_from("<IiiHH", blob, 14)
    assert bits == 8 and height > 0, "the tile sheet is an 8-bit bottom-up BMP"
    colours, = struct.unpack_from("<I", blob, 46)
    palette = [blob[14 + header + 4 * i : 14 + header + 4 * i + 3][::-1] for i in range(colours or 256)]
    stride = (width + 3) // 4 * 4
    rows = [b"".join(palette[i] for i in blob[offset + y * stride : offset + y * stride + width])
            for y in range(height)]
    return width, rows[::-1]


SHEET_WIDTH, SHEET_ROWS = load_sheet(SHEET)
# The links' colours as Options -> Colour-blind colours swaps them.
COLOUR_BLIND = {bytes(GREEN): bytes(COLOUR_BLIND_LIT), bytes(RED): bytes(COLOUR_BLIND_UNLIT)}


def swapped(line, swap):
    return b"".join(swap.get(line[i : i + 3], line[i : i + 3]) for i in range(0, len(line), 3))


def board_picture(values, source, pressed=(), swap=None):
    """The board bitmap the game keeps: one sheet cell per tile, at 32 px. values maps (column, row) to a value."""
    columns, rows = max(x for x, _ in values) + 1, max(y for _, y in values) + 1
    lines = []
    for row in range(rows):
        for y in range(TILE):
            parts = []
            for column in range(columns):
                at = (column, row)
                look = (SOURCE_PRESSED if at in pressed else SOURCE) if at == source else (
                    PRESSED if at in pressed else NORMAL)
                line = SHEET_ROWS[(values[at] & 31) * TILE + y]
                part = line[look * TILE * 3 : (look + 1) * TILE * 3]
                parts.append(swapped(part, swap) if swap else part)
            lines.append(b"".join(parts))
    return Image(columns * TILE, rows * TILE, b"".join(lines))


def client_picture(board, client, scale, blend=False):
    """The client area as the game draws it: the board scaled and centred on black; returns (picture, board rect).

    Without the system's scale effect (as under Wine) the board is scaled by nearest neighbour; blend samples
    between pixels, as a linear scale does.
    """
    width, height = client
    draw_w, draw_h = int(scale * board.width), int(board.height * scale)
    draw_x, draw_y = max((width - draw_w) // 2, 0), max((height - draw_h) // 2, 0)
    data = bytearray(width * height * 3)

    def source(at, drawn, size):
        return (at + 0.5) * size / drawn - (0.5 if blend else 0)

    for y in range(min(draw_h, height - draw_y)):
        out = ((draw_y + y) * width + draw_x) * 3
        sy = source(y, draw_h, board.height)
        for x in range(min(draw_w, width - draw_x)):
            sx = source(x, draw_w, board.width)
            if not blend:
                at = (int(sy) * board.width + int(sx)) * 3
                data[out : out + 3] = board.data[at : at + 3]
            else:
                x0, y0 = max(int(sx), 0), max(int(sy), 0)
                fx, fy = max(sx - x0, 0), max(sy - y0, 0)
                x1, y1 = min(x0 + 1, board.width - 1), min(y0 + 1, board.height - 1)
                for c in range(3):
                    p = [board.data[(yy * board.width + xx) * 3 + c]
                         for yy, xx in ((y0, x0), (y0, x1), (y1, x0), (y1, x1))]
                    top = p[0] + (p[1] - p[0]) * fx
                    bottom = p[2] + (p[3] - p[2]) * fx
                    data[out + c] = round(top + (bottom - top) * fy)
            out += 3
    return Image(width, height, data, origin=(100, 50)), (100 + draw_x, 50 + draw_y, 100 + draw_x + draw_w,
                                                          50 + draw_y + draw_h)


def random_values(columns, rows, seed):
    rng = random.Random(seed)
    return {(x, y): rng.randrange(1, 16) | rng.choice((0, POWERED)) for x in range(columns) for y in range(rows)}


def with_lines(values, columns=(), rows=(), links=0):
    """values with every tile of some columns and rows given the links (the power stays as it was)."""
    return {at: (links | v & POWERED) if at[0] in columns or at[1] in rows else v for at, v in values.items()}


# (what, columns, rows, values, source, scale, client, pressed, blend)
CASES = [
    ("a column whose every tile has a vertical bar", 6, 3,
     with_lines(with_lines(random_values(6, 3, 1), columns=(2,), links=VERTICAL), columns=(4,),
                links=VERTICAL | LINK_E),
     (2, 1), 1, (192, 96), (), False),
    ("a row whose every tile has a horizontal bar", 5, 4,
     with_lines(random_values(5, 4, 2), rows=(1,), links=HORIZONTAL), (3, 1), 1, (160, 128), (), False),
    ("crosses only", 5, 5, {(x, y): CROSS | POWERED for x in range(5) for y in range(5)}, (2, 2), 1, (160, 160), (),
     False),
    ("the smallest board", 3, 3, with_lines(random_values(3, 3, 3), columns=(0, 1, 2), links=VERTICAL), (1, 1), 1,
     (96, 96), (), False),
    ("a 127 x 3 strip", 127, 3, with_lines(random_values(127, 3, 4), columns=range(0, 127, 3), links=VERTICAL),
     (60, 1), 1, (127 * 32, 96), (), False),
    ("a 3 x 127 strip", 3, 127, with_lines(random_values(3, 127, 5), rows=range(0, 127, 3), links=HORIZONTAL),
     (1, 60), 1, (96, 127 * 32), (), False),
    ("the default board at a fractional pitch", 20, 10, random_values(20, 10, 6), (9, 4), 1000 / 640, (1000, 600), (),
     False),
    ("barred lines at a fractional pitch", 6, 3,
     with_lines(with_lines(random_values(6, 3, 7), columns=(1,), links=VERTICAL), rows=(2,), links=HORIZONTAL),
     (3, 1), 263 / 192, (263, 200), (), False),
    ("twice the size, centred in a larger window", 20, 10, random_values(20, 10, 8), (5, 5), 2, (1600, 1100), (),
     False),
    ("pressed tiles at the border, just after a click", 6, 3, random_values(6, 3, 9), (2, 1), 1, (192, 96),
     ((0, 0), (5, 2), (0, 2)), False),
    ("a blended picture at a fractional pitch", 7, 4,
     with_lines(random_values(7, 4, 10), columns=(3,), links=VERTICAL), (3, 2), 1.37, (320, 200), (), True),
]


class BoardReaderTest(unittest.TestCase):
    def test_reads_every_cell_and_the_board_rectangle(self):
        # Every case in red and green; the colour-blind pair where the scale or the press makes things hard.
        runs = [(case, None) for case in CASES] + [(case, COLOUR_BLIND) for case in CASES if case[5] != 1 or case[7]]
        for (what, columns, rows, values, source, scale, client, pressed, blend), swap in runs:
            with self.subTest(what, colour_blind=swap is not None):
                values = {**values, source: values[source] | POWERED}  # the source is only ever drawn lit
                picture, rect = client_picture(board_picture(values, source, pressed, swap), client, scale, blend)
                view = find_board(picture, columns, rows)
                self.assertIsNotNone(view, "no board found")
                exact = scale == int(scale) and not pressed
                for got, want in zip(view.rect, rect):
                    self.assertLessEqual(abs(got - want), 0 if exact else 1, f"board at {view.rect}, drawn at {rect}")
                self.assertEqual(view.tile_px, round(scale * TILE))
                self.assertEqual(view.sources(), [source])
                power = {at: (cell.powered, cell.unpowered) for at, cell in view.cells.items()}
                self.assertEqual(power, {at: (bool(v & POWERED), not v & POWERED) for at, v in values.items()})
                # A pressed tile shows its links turned halfway, over its body's corners.
                rest = {at for at in values if at not in pressed}
                self.assertEqual({at: (view.cells[at].has_body, view.cells[at].links) for at in rest},
                                 {at: (True, values[at] & 15) for at in rest})

    def test_finds_no_board_of_another_size(self):
        values = with_lines(random_values(6, 3, 1), columns=(2,), links=VERTICAL)
        picture, _ = client_picture(board_picture(values, (2, 1)), (192, 96), 1)
        for columns, rows in ((7, 3), (5, 3), (6, 4), (6, 2), (12, 3), (3, 3)):
            with self.subTest(f"{columns} x {rows}"):
                self.assertIsNone((found := find_board(picture, columns, rows)) and found.rect)
        self.assertIsNone(find_board(Image(192, 96, bytes(192 * 96 * 3)), 6, 3), "a black picture")
        # At 64 px a board is as wide and as high as one of twice the tiles at 32, and crosses leave a gap in the
        # middle of every tile: only the gaps' widths tell.
        crosses = {(x, y): CROSS | POWERED for x in range(6) for y in range(3)}
        doubled, _ = client_picture(board_picture(crosses, (2, 1)), (384, 192), 2)
        self.assertIsNone((found := find_board(doubled, 12, 6)) and found.rect,
                          "crosses at 64 px read as twice the tiles")
        self.assertIsNotNone(find_board(doubled, 6, 3))


if __name__ == "__main__":
    unittest.main()
