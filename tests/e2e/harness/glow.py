"""The victory glow as a player sees it: how sharp the board is, and how far past its edges it shines."""

# Channel values in eight coarse levels: neighbours three or more levels apart differ by more than 64, a
# strong edge. The tiles' bodies, gaps and links differ by 128 or 255; a blur of deviation 5 changes a channel by at
# most about 20 from one pixel to the next.
COARSE = bytes(v // 33 for v in range(256))
# A sharp board has strong edges between a few hundredths of its neighbouring channel values at any scale
# the screen allows; a blurred one has practically none.
SHARP_SHARE = 0.02
BLURRED_SHARE = 0.002


def edge_share(image, rect):
    """The share of horizontally or vertically neighbouring channel values inside the screen rectangle rect
    that form a strong edge (the ends of neighbouring rows count as neighbours too, which a share of this size
    does not notice)."""
    part = image.crop(rect)
    levels = part.data.translate(COARSE)
    strong = pairs = 0
    for step in (3, part.width * 3):
        strong += sum(1 for a, b in zip(levels, levels[step:]) if a - b > 2 or b - a > 2)
        pairs += max(len(levels) - step, 0)
    return strong / pairs if pairs else 0.0


def is_blurred(image, board_rect):
    return edge_share(image, board_rect) < BLURRED_SHARE


def margin_bands(board_rect, client, near, far):
    """Screen rectangles of the black margin from near to far pixels past each board edge, for the edges
    that have that much margin inside the client."""
    left, top, right, bottom = board_rect
    bands = []
    if left - client[0] >= far:
        bands.append((left - far, top, left - near, bottom))
    if client[2] - right >= far:
        bands.append((right + near, top, right + far, bottom))
    if top - client[1] >= far:
        bands.append((left, top - far, right, top - near))
    if client[3] - bottom >= far:
        bands.append((left, bottom + near, right, bottom + far))
    return bands


def mean_level(image, rect):
    """The mean of all channels of the pixels inside rect, from 0 to 255."""
    part = image.crop(rect)
    return sum(part.data) / len(part.data) if part.data else 0.0
