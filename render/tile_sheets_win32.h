// The tile sheets on the device: every look made from the stored sheet's pixels, and the CPU glow fed with
// them.
#pragma once

#include <d2d1.h>
#include <wrl/client.h>

#include "render/tile_looks.h"

// Reads BITMAP resource 130 and makes one bitmap of every look from it, indexed by TileLook::index(); the
// CPU glow takes the looks of the palette on the board. On failure the bitmaps made so far stay in `sheets`
// for the caller to release with the rest.
HRESULT makeTileSheets(ID2D1RenderTarget* target, Microsoft::WRL::ComPtr<ID2D1Bitmap> (&sheets)[kTileLooks]);

// After a change of the board's palette, feeds the CPU glow the new palette's looks; nothing otherwise.
void followLinkPalette();
