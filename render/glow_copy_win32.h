// The glow where Direct2D has no blur effect: the CPU's blurred copy in a bitmap, drawn over the board.
#pragma once

#include <d2d1.h>

#include <cstdint>

#include "render/tile_looks.h"

// Reduces the pixels of one body look of the tile sheet for the blur, B, G, R, x bytes a pixel, `pitch`
// bytes a row; done whenever the sheets are made or the palette changes, as that costs little. The next
// update redraws the whole copy.
void takeGlowSheet(BodyLook body, const std::uint8_t* bgrx, int pitch);

// A bitmap for the current board's blurred copy, redrawn whole by its first update.
HRESULT createGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap** copy);

// The next update redraws the whole copy, as after the win (for timing that frame again and again).
void forgetGlowCopy();

// Brings the copy up to date with the board: only what changed since the last glow frame is uploaded. True
// when the copy is whole, and so opaque over the board but for a band along its edges.
bool updateGlowCopy(ID2D1Bitmap* copy);

// The board under a whole copy: only the band along its edges, where the glow fades and the board shows
// through; the rest of it the opaque glow hides anyway.
void drawBoardUnderGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap* boardBitmap, const D2D1_RECT_F& dest);

// Draws the copy over the board as the blur effect's output is drawn: scaled by (scaleX, scaleY) from the
// board's top-left corner, linearly filtered, blended source-over.
void drawGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap* copy, float left, float top, float scaleX,
                  float scaleY);
