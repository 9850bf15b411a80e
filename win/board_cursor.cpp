// The keyboard's cursor: steps within the board and the way back to the source.
#include "win/board_cursor.h"

#include "core/board.h"

namespace {

// The cells are those the board is drawn with, as the mouse finds them. A source off the board (a saved
// game may name none) leaves the cursor in the top-left corner.
void goToSource(BoardCursor& cursor, const Board& on) {
    const bool onBoard = on.sourceX < on.tilesWide && on.sourceY < on.tilesHigh;
    cursor.column = onBoard ? on.sourceX : 0;
    cursor.row = onBoard ? on.sourceY : 0;
}

int clamped(int v, int end) { return v < 0 ? 0 : v >= end ? end - 1 : v; }

}  // namespace

bool moveCursor(BoardCursor& cursor, CursorMove move, const Board& on) {
    if (on.tilesWide == 0 || on.tilesHigh == 0) return false;
    const BoardCursor before = cursor;
    if (!cursor.shown || move == CursorMove::Home) {
        cursor.shown = true;
        goToSource(cursor, on);
    } else {
        const int dx = move == CursorMove::Left ? -1 : move == CursorMove::Right ? 1 : 0;
        const int dy = move == CursorMove::Up ? -1 : move == CursorMove::Down ? 1 : 0;
        cursor.column = clamped(cursor.column + dx, on.tilesWide);
        cursor.row = clamped(cursor.row + dy, on.tilesHigh);
    }
    return !before.shown || cursor.column != before.column || cursor.row != before.row;
}
