"""The victory glow as a player sees it: how sharp the board is, and how far past its edges it shines."""

# Neighbouring pixels that differ by more than this in a channel make a strong edge. The tiles' bodies,
# gaps and links differ by 128 or 255; a blur of deviation 5 changes by at most about 20 from one pixel to
# the next.
STRONG_EDGE = 64
# A sharp board has strong edges between a few hundredths of its neighbouring pixels at any scale the
# screen allows; a blurred one has practically none.
SHARP_SHARE = 0.02
BLURRED_SHARE = 0.002


def edge_share(image, rect):
    """The share of horizontally or vertically neighbouring pixel pairs inside the screen rectangle rect that
    form a strong edge."""
    part = image.crop(rect)
    width, height, data = part.width, part.height, part.data
    stride = width * 3
    strong = pairs = 0
    for y in range(height):
        row = y * stride
        for x in range(width):
            at = row + 3 * x
            for other in ((at + 3) if x + 1 < width else None, (at + stride) if y + 1 < height else None):
                if other is None:
                    continue
                pairs += 1
                if max(abs(data[at + c] - data[other + c]) for c in range(3)) > STRONG_EDGE:
                    strong += 1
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
