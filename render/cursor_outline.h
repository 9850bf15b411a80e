// Where the keyboard cursor's outline goes on the drawn board, in device pixels.
#pragma once

struct CursorOutlineInput {
    int drawX, drawY, drawWidth, drawHeight;
    int tilesWide, tilesHigh;
    int column, row;
};

struct CursorOutline {
    // The cell's edges, on the same pixels the mouse finds the cell by.
    int left, top, right, bottom;
    // The stroke lies inside the cell, along its edges; drawn centred on the rectangle below.
    int strokeWidth;
    float centreLeft() const { return left + strokeWidth / 2.0f; }
    float centreTop() const { return top + strokeWidth / 2.0f; }
    float centreRight() const { return right - strokeWidth / 2.0f; }
    float centreBottom() const { return bottom - strokeWidth / 2.0f; }
};

// False when there is nothing to outline: no board drawn, or a cell that is not on it.
bool planCursorOutline(const CursorOutlineInput& in, CursorOutline& out);
