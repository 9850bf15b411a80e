// The one thing tile drawing needs from a graphics system: copy a 32 x 32 block of a tile sheet.
#pragma once

// Defined once per program: the Direct2D copy in the game, a recording fake in the tests,
// a null store in the benchmarks. A store that cannot copy (no bitmap yet) does nothing.
// `locked` picks the sheet of locked tiles, laid out as the plain one.
void copySheetCell(int destX, int destY, int sheetX, int sheetY, bool locked);
