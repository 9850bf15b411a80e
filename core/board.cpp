// Storage of the process-wide board and the whole-board redraw request.
#include "core/board.h"

#include <cstring>

Board board;

void markAllDirty() { std::memset(board.dirty, 1, sizeof board.dirty); }
