// Playing from the keyboard: the arrow keys and Home move the cursor, Enter turns the tile under it and
// Space locks it.
#include "core/board.h"
#include "core/history.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

bool cursorMoveOf(unsigned key, CursorMove& move) {
    switch (key) {
        case Key::kLeft:
            move = CursorMove::Left;
            return true;
        case Key::kUp:
            move = CursorMove::Up;
            return true;
        case Key::kRight:
            move = CursorMove::Right;
            return true;
        case Key::kDown:
            move = CursorMove::Down;
            return true;
        case Key::kHome:
            move = CursorMove::Home;
            return true;
    }
    return false;
}

}  // namespace

bool TorvixApp::onKeyDown(unsigned key, unsigned repeats) {
    if (CursorMove move; cursorMoveOf(key, move)) {
        const BoardCursor before = cursor;
        bool moved = false;
        for (unsigned i = 0; i < repeats; ++i) moved |= moveCursor(cursor, move, board);
        // Drawn at once, as a click's pressed picture is.
        if (moved) showCursorMove(before);
        return true;
    }
    if (key == Key::kReturn) {
        // Enter is a left click on the cursor's tile and Shift+Enter a right click, ignored the same way on a
        // solved board; a win part-way through the repeats ends them.
        const Turn turn = WindowSystem::shiftDown() ? Turn::CounterClockwise : Turn::Clockwise;
        // A locked tile takes no turn from the keys either.
        if (cursor.shown && isLocked(cursor.column, cursor.row)) return true;
        for (unsigned i = 0; i < repeats && cursor.shown && !board.solved; ++i)
            clickCell(cursor.column, cursor.row, turn);
        return true;
    }
    if (key == Key::kSpace) {
        // Space is the middle click of the keys: each repeat toggles the lock again.
        for (unsigned i = 0; i < repeats && cursor.shown; ++i) lockCell(cursor.column, cursor.row);
        return true;
    }
    return false;
}

void TorvixApp::hideCursor() {
    if (!cursor.shown) return;
    CellBlock left;
    left.add(cursor.column, cursor.row);
    cursor.shown = false;
    // The outline goes in the first frame of the turn or lock that follows, drawn with that frame's own
    // cells, so that it costs no frame of its own and widens no repaint.
    outlineLeft = screenRectOfCells(frameInput(false), left);
}

void TorvixApp::showCursorMove(const BoardCursor& before) {
    CellBlock left, entered;
    if (before.shown) left.add(before.column, before.row);
    if (cursor.shown) entered.add(cursor.column, cursor.row);
    CellBlock both = left;
    both.add(entered);
    // Only the cells the outline leaves and enters are drawn, through the clipped path of clicks: neighbours
    // in one frame, cells apart (after Home) in one frame each, so that nothing between them is drawn.
    if ((both.right - both.left) * (both.bottom - both.top) <= 2) {
        render(both);
    } else {
        render(left);
        render(entered);
    }
}
