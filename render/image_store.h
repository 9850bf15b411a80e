// The one thing tile drawing needs from a graphics system: copy a 32 x 32 block of a tile sheet.
#pragma once

#include "render/tile_looks.h"

// Defined once per program: the Direct2D copy in the game, a recording fake in the tests,
// a null store in the benchmarks. A store that cannot copy (no bitmap yet) does nothing.
// `look` picks which of the sheets made from the stored one to copy from; all share its layout.
void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look);
