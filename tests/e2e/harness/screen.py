"""Reading the screen: pictures, the tile colours, the menu bar's text and the board as a player sees it."""

import collections
import dataclasses
import math
import re
import struct
import zlib
from pathlib import Path

# ----------------------------------------------------------------------------------------------------------------
# Pictures

BLACK = (0, 0, 0)
GREY = (128, 128, 128)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
YELLOW = (255, 255, 0)
BLUE = (0, 0, 255)
# The links with Options -> Colour-blind colours on: lit, then unlit. Everything else keeps its colour.
COLOUR_BLIND_LIT = (0, 255, 136)
COLOUR_BLIND_UNLIT = (192, 0, 240)
PALETTE = {BLACK: "black", GREY: "grey", RED: "red", GREEN: "green", YELLOW: "yellow", BLUE: "blue",
           COLOUR_BLIND_LIT: "colour-blind lit", COLOUR_BLIND_UNLIT: "colour-blind unlit"}
# A link's colour in either palette: the reader reads both.
LIT = (GREEN, COLOUR_BLIND_LIT)
UNLIT = (RED, COLOUR_BLIND_UNLIT)


class Image:
    """An RGB picture in screen coordinates: origin says where its top-left pixel sits on the screen."""

    def __init__(self, width, height, data, origin=(0, 0)):
        assert len(data) == width * height * 3, "pixel data does not match the size"
        self.width, self.height, self.data, self.origin = width, height, bytes(data), origin

    @classmethod
    def from_ppm(cls, blob):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        if not match or int(match.group(3)) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, blob[match.end() : match.end() + width * height * 3])

    def crop(self, rect):
        """The part inside a screen rectangle (left, top, right, bottom), clipped to the picture."""
        ox, oy = self.origin
        left, top = max(rect[0] - ox, 0), max(rect[1] - oy, 0)
        right, bottom = min(rect[2] - ox, self.width), min(rect[3] - oy, self.height)
        if right <= left or bottom <= top:
            return Image(0, 0, b"", (left + ox, top + oy))
        stride = self.width * 3
        rows = [self.data[y * stride + left * 3 : y * stride + right * 3] for y in range(top, bottom)]
        return Image(right - left, bottom - top, b"".join(rows), (left + ox, top + oy))

    def colours(self):
        data = self.data
        return collections.Counter(zip(data[0::3], data[1::3], data[2::3]))

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[y * stride : (y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b"")
        )


# Each channel rounded to none, half or full: the tile colours stay apart, and a blended pixel of a picture
# reduced by a fraction goes to the tile colour it mostly is.
LEVELS = bytes(0 if v < 64 else 1 if v < 192 else 2 for v in range(256))


def colour_code(colour):
    return LEVELS[colour[0]] * 9 + LEVELS[colour[1]] * 3 + LEVELS[colour[2]]


CODES = {colour_code(colour): colour for colour in PALETTE}


class ColourCodes:
    """One byte per pixel naming its rounded colour, so counting colours in a rectangle runs at C speed."""

    def __init__(self, image):
        self.width, self.height, self.origin = image.width, image.height, image.origin
        size = image.width * image.height
        # Each plane is a big number with one digit (byte) per pixel; no digit overflows, so whole planes add.
        red, green, blue = (int.from_bytes(image.data[c::3].translate(LEVELS), "big") for c in range(3))
        self.codes = (red * 9 + green * 3 + blue).to_bytes(size, "big") if size else b""

    def row(self, y):
        return self.codes[y * self.width : (y + 1) * self.width]

    def count(self, rect):
        """Tile colours in a screen rectangle, each pixel counted as its rounded colour."""
        left, top = max(rect[0] - self.origin[0], 0), max(rect[1] - self.origin[1], 0)
        right, bottom = min(rect[2] - self.origin[0], self.width), min(rect[3] - self.origin[1], self.height)
        counts = collections.Counter()
        for y in range(top, bottom):
            row = self.codes[y * self.width + left : y * self.width + right]
            for code, colour in CODES.items():
                counts[colour] += row.count(code)
        return counts


def channel_mask(image, channel, low, high):
    """Per row, a bytes of 0/1 telling which pixels have the given channel within [low, high]."""
    table = bytes(1 if low <= v <= high else 0 for v in range(256))
    stride = image.width * 3
    return [image.data[y * stride + channel : (y + 1) * stride : 3].translate(table) for y in range(image.height)]


def runs(flags):
    """(start, end) of each run of 1s in a bytes of 0/1."""
    return [(m.start(), m.end()) for m in re.finditer(b"\x01+", flags)]


def last_text(image, word_gap=8):
    """The rightmost piece of text in a strip of menu bar, as rows of 0/1 (dark or not), trimmed to its ink.

    Menu bars are drawn in greys with dark text, so the green channel alone tells ink from background. Letters
    and the spaces of one item sit closer together than word_gap; the items of a bar are further apart.
    """
    ink = channel_mask(image, 1, 0, 127)
    columns = 0
    for flags in ink:
        columns |= int.from_bytes(flags, "big")
    spans = runs(columns.to_bytes(image.width, "big")) if image.width else []
    if not spans:
        return ()
    start, end = spans[-1]
    for left, right in reversed(spans[:-1]):
        if start - right >= word_gap:
            break
        start = left
    rows = [flags[start:end] for flags in ink]
    inked = [y for y, row in enumerate(rows) if b"\x01" in row]
    return tuple(rows[inked[0] : inked[-1] + 1])


def bar_texts(image, word_gap=8):
    """Every piece of text in a strip of menu bar, in reading order (a wrapped bar line by line), each as
    last_text() gives the rightmost: rows of 0/1 trimmed to its ink."""
    ink = channel_mask(image, 1, 0, 127)
    inked_rows = bytes(1 if b"\x01" in row else 0 for row in ink)
    # A line's mnemonic underlines sit a row or two below its text; the next line of a wrapped bar is far lower.
    lines = []
    for top, bottom in runs(inked_rows):
        if lines and top - lines[-1][1] < 3:
            lines[-1] = (lines[-1][0], bottom)
        else:
            lines.append((top, bottom))
    pieces = []
    for top, bottom in lines:
        band = ink[top:bottom]
        columns = 0
        for flags in band:
            columns |= int.from_bytes(flags, "big")
        spans = runs(columns.to_bytes(image.width, "big"))
        groups = []
        for left, right in spans:
            if groups and left - groups[-1][1] < word_gap:
                groups[-1] = (groups[-1][0], right)
            else:
                groups.append((left, right))
        for left, right in groups:
            rows = [flags[left:right] for flags in band]
            inked = [y for y, row in enumerate(rows) if b"\x01" in row]
            pieces.append(tuple(rows[inked[0] : inked[-1] + 1]))
    return pieces


# ----------------------------------------------------------------------------------------------------------------
# Reading the board from a screenshot

LINK_N, LINK_E, LINK_S, LINK_W = 1, 2, 4, 8
DIRECTIONS = ((0, -1, LINK_N), (1, 0, LINK_E), (0, 1, LINK_S), (-1, 0, LINK_W))
OPPOSITE = {LINK_N: LINK_S, LINK_E: LINK_W, LINK_S: LINK_N, LINK_W: LINK_E}
NATIVE_TILE = 32  # the tile sheet's cell size; everything below is in its pixels and scaled to the screen
BODY_INSET = 2  # the body leaves a black border of this width in each cell
# Just inside the body's edge, where a link bar leaves it, one strip per direction (left, top, right, bottom): a
# bar there has a link colour (the source's disc leaves a pixel of it), no bar leaves grey body. Each stops two
# pixels short of the cell's edge, so that a grid placed a pixel off never sees the facing bar next door.
LINK_STRIPS = {
    LINK_N: (13, 2, 19, 6),
    LINK_E: (26, 13, 30, 19),
    LINK_S: (13, 26, 19, 30),
    LINK_W: (2, 13, 6, 19),
}
# Just inside the body's four corners: nothing but body is drawn there, whatever the links or disc (a pressed
# tile's half-turned links reach over them, so it does not count as a body).
BODY_CORNERS = ((4, 4, 7, 7), (25, 4, 28, 7), (4, 25, 7, 28), (25, 25, 28, 28))
SOURCE_DISC_DIAMETER = 22


@dataclasses.dataclass
class Cell:
    colours: collections.Counter
    links: int
    has_body: bool

    def count(self, colour):
        return self.colours.get(colour, 0)

    @property
    def powered(self):
        return any(self.count(colour) for colour in LIT)

    @property
    def unpowered(self):
        return any(self.count(colour) for colour in UNLIT)


@dataclasses.dataclass
class BoardView:
    """The board as a player sees it: where it is drawn, at what size, and what every cell shows."""

    rect: tuple  # screen rectangle of the drawn board
    tile_px: int  # on-screen tile size, rounded
    pitch: float  # on-screen tile width as measured, a fraction when the board is scaled by one
    pitch_y: float  # on-screen tile height as measured, which the layout may truncate apart from the width
    columns: int
    rows: int
    cells: dict  # (column, row) -> Cell
    disc_area: float  # on-screen area of the source disc

    def has_source_disc(self, cell):
        return cell.count(BLUE) >= self.disc_area / 2

    def sources(self):
        return [at for at, cell in self.cells.items() if self.has_source_disc(cell)]

    def cell_rect(self, column, row):
        """Screen rectangle of one cell."""
        left, top = self.rect[:2]
        return (
            left + round(column * self.pitch), top + round(row * self.pitch_y),
            left + round((column + 1) * self.pitch), top + round((row + 1) * self.pitch_y),
        )

    def cell_centre(self, column, row):
        """Screen point at the middle of a cell."""
        left, top, right, bottom = self.cell_rect(column, row)
        return ((left + right) // 2, (top + bottom) // 2)

    def reached_from(self, start):
        """The cells joined to start through links that meet a link of the neighbour."""
        seen, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            for dx, dy, bit in DIRECTIONS:
                there = (x + dx, y + dy)
                if there in self.cells and there not in seen:
                    if self.cells[(x, y)].links & bit and self.cells[there].links & OPPOSITE[bit]:
                        seen.add(there)
                        todo.append(there)
        return seen


def body_lines(profile, count):
    """Where count tiles lie along one axis of the picture: (start, pitch) in picture pixels, or None.

    profile holds a 1 for each picture column (or row) with any body grey in it. The outermost bodies give
    the board's extent, one inset in from each end. The extent alone would also fit a board of other tiles,
    so the grid counts only when every line between two tiles lies in a gap with no grey across the whole
    board: every board has those whatever its links, while a bar through every body of a column (or row)
    only adds gaps half a tile away from them. The grid is then fitted to the gaps and the extent together,
    so that a body drawn pressed, a native pixel larger all round, moves it by a fraction of a pixel only.
    """
    bodies = runs(profile)
    if not bodies or count < 1:
        return None
    inset = BODY_INSET / NATIVE_TILE  # in tiles
    first, last = bodies[0][0], bodies[-1][1]
    pitch = (last - first) / (count - 2 * inset)
    start = first - inset * pitch
    # A gap is 4 of a tile's 32 pixels wide (blending and rounding take or give a pixel); the gap a bar leaves
    # is twice as wide, so a grid of tiles half the size cannot pass its middles off as gaps.
    widest = 2 * inset * pitch + 1.5
    gaps = [(a[1] + b[0]) / 2 for a, b in zip(bodies, bodies[1:]) if b[0] - a[1] <= widest]
    points = [(inset, first), (count - inset, last)]
    for k in range(1, count):
        want = start + k * pitch
        nearest = min(gaps, key=lambda centre: abs(centre - want), default=None)
        # One found farther from its line than a gap's width belongs to no line.
        if nearest is None or abs(nearest - want) > pitch / 8:
            return None
        points.append((k, nearest))
    mean_k = sum(k for k, _ in points) / len(points)
    mean_at = sum(at for _, at in points) / len(points)
    pitch = sum((k - mean_k) * (at - mean_at) for k, at in points) / sum((k - mean_k) ** 2 for k, _ in points)
    return mean_at - mean_k * pitch, pitch


def find_board(image, columns, rows):
    """Locates a board of columns x rows grey tile bodies in a picture of the client area and reads every cell.

    The grid is found, not assumed (see body_lines). Returns None when no such grid is there.
    """
    codes = ColourCodes(image)
    is_grey = bytes(1 if code == colour_code(GREY) else 0 for code in range(256))
    across = 0
    down = bytearray(image.height)
    for y in range(image.height):
        flags = codes.row(y).translate(is_grey)
        if b"\x01" in flags:
            down[y] = 1
            across |= int.from_bytes(flags, "big")
    found_x = body_lines(across.to_bytes(image.width, "big"), columns)
    found_y = body_lines(bytes(down), rows)
    if found_x is None or found_y is None:
        return None
    (left, pitch_x), (top, pitch_y) = found_x, found_y
    # The layout truncates the board's width and height apart, so the two pitches may differ by a pixel
    # over the board; more than that is some other picture.
    if abs(pitch_x - pitch_y) > 0.03 * pitch_x or pitch_x < NATIVE_TILE / 2:
        return None
    scale_x, scale_y = pitch_x / NATIVE_TILE, pitch_y / NATIVE_TILE
    left += image.origin[0]
    top += image.origin[1]
    view = BoardView(
        rect=(round(left), round(top), round(left + columns * pitch_x), round(top + rows * pitch_y)),
        tile_px=round(pitch_x), pitch=pitch_x, pitch_y=pitch_y, columns=columns, rows=rows, cells={},
        disc_area=math.pi * (SOURCE_DISC_DIAMETER * scale_x / 2) ** 2,
    )

    def native(box, x0, y0, grown):
        """A box of the tile sheet's pixels on the screen: grown to every pixel it touches, or only those inside."""
        low, high = (math.floor, math.ceil) if grown else (math.ceil, math.floor)
        return (
            x0 + low(box[0] * scale_x),
            y0 + low(box[1] * scale_y),
            x0 + high(box[2] * scale_x),
            y0 + high(box[3] * scale_y),
        )

    for column in range(columns):
        for row in range(rows):
            cell_rect = view.cell_rect(column, row)
            x0, y0 = cell_rect[:2]
            links = 0
            for bit, strip in LINK_STRIPS.items():
                seen = codes.count(native(strip, x0, y0, grown=True))
                if any(seen.get(colour, 0) for colour in LIT + UNLIT):
                    links |= bit
            corners = [codes.count(native(corner, x0, y0, grown=False)) for corner in BODY_CORNERS]
            body = all(seen.get(GREY, 0) * 10 >= sum(seen.values()) * 9 for seen in corners)
            view.cells[(column, row)] = Cell(codes.count(cell_rect), links, body)
    return view


def off_palette(image):
    """Colours of a picture that are none of the tile colours, the most frequent first (a few)."""
    return [c for c, _ in image.colours().most_common() if c not in PALETTE][:8]


def turned_clockwise(links):
    return ((links << 1) | (links >> 3)) & 0xF


def turned_counter_clockwise(links):
    return ((links >> 1) | (links << 3)) & 0xF
