// Which tiles the source reaches through matching links, the redraw marks, and the win test.
#pragma once

// Needs a source inside the board; always followed by flushDirtyTiles.
void updatePower();
