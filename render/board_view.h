// The board in the client area at any zoom: which part shows, where a point lands, and the scroll bars.
#pragma once

#include <cstdint>

#include "render/frame_plan.h"

// The largest zoom, in screen pixels per tile.
constexpr int kMaxZoomTilePx = 128;
// One notch of a mouse wheel (WHEEL_DELTA), and the wheel setting that scrolls a page per notch.
constexpr int kWheelNotch = 120;
constexpr unsigned kWheelPageScroll = 0xFFFFFFFFu;

// The board's rectangle in client pixels, as frames, the hit test and the cursor outline use it. Zoomed in,
// it reaches past the client and its left and top may be negative.
struct BoardLayout {
    std::int32_t drawX = 0, drawY = 0, drawWidth = 0, drawHeight = 0;
    // The board is its bitmap enlarged by the same whole factor both ways, drawn without filtering.
    bool exactScale = true;
    bool operator==(const BoardLayout&) const = default;
};

// The layout that shows the whole board, centred: with integer scaling the largest whole multiple of 32
// pixels per tile that fits, else (or when none fits) the largest scale that fits. Only with `mayShrink`
// does it go below 32 pixels per tile; without, a client smaller than the bitmap shows it at 32 from the
// top-left, cut off. False, with `out` untouched, for an empty client or no board.
bool fitBoardLayout(int clientWidth, int clientHeight, int tilesWide, int tilesHigh, bool integerScaling,
                    bool mayShrink, BoardLayout& out);

enum class ViewAxis : std::uint8_t { Horizontal, Vertical };

// What a scroll bar asks for (the SB_ codes of WM_HSCROLL and WM_VSCROLL, less SB_ENDSCROLL).
enum class ScrollAction : std::uint8_t {
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    Thumb,
    ToStart,
    ToEnd
};

// One standard scroll bar as SetScrollInfo takes it. The range is the board's pixels on that axis and the
// page the client's, so a board that fits gives a page beyond the range, which hides the bar.
struct ScrollBarInfo {
    int min = 0, max = 0, page = 1, pos = 0;
    bool operator==(const ScrollBarInfo&) const = default;
};

// The client's view of the board. Fitted, it lays the board out exactly as the window always has; zoomed,
// the board has a whole number of pixels per tile, larger than fitted and at most kMaxZoomTilePx (with
// integer scaling a multiple of 32), and the view scrolls over it. Every operation keeps the scroll
// offsets within the board and returns true when what the client shows changed.
class BoardView {
  public:
    // A new board is shown fitted.
    bool setBoard(int tilesWide, int tilesHigh);
    // The tile at the client's centre stays there; a client that now holds the zoomed board goes back to
    // fitted.
    bool setClient(int width, int height);
    // Turned on, a zoom between multiples of 32 goes down to one, about the centre.
    bool setIntegerScaling(bool on);
    // Whether fitting may take the board below 32 pixels per tile (it must for boards the screen cannot
    // hold, and does wherever zooming is on, so that fitted always means the whole board in view).
    bool setMayShrink(bool on);

    // `steps` zoom steps in (positive) or out (negative) about client point (x, y), keeping the tile under
    // that point under it unless an edge of the board stops the view.
    bool zoomAbout(int steps, int x, int y);
    bool zoomAboutCentre(int steps) { return zoomAbout(steps, clientWidth_ / 2, clientHeight_ / 2); }
    // A wheel turn with Ctrl: each notch (forward zooms in) is a step; a high-resolution wheel's parts of a
    // notch add up until they make one.
    bool zoomWheel(int delta, int x, int y);
    bool fit();

    bool scrollBar(ViewAxis axis, ScrollAction action, int thumbPos = 0);
    // A wheel turn that scrolls: `towardsEnd` is the delta signed so that positive moves right or down
    // (WM_MOUSEWHEEL's delta negated, WM_MOUSEHWHEEL's as it is); a line is a tile.
    bool scrollWheel(ViewAxis axis, int towardsEnd, unsigned linesPerNotch);
    bool scrollBy(int dx, int dy);
    // The least scroll that shows the whole cell, or its top-left part where the client is smaller.
    bool keepCellInView(int column, int row);
    // Scrolls so that the board point (column, row), in tiles and fractions of one, is at the client's
    // centre.
    bool centreOn(double column, double row);

    const BoardLayout& layout() const { return layout_; }
    bool fitted() const { return zoomPx_ == 0; }
    // Whole pixels per tile while zoomed, 0 while fitted.
    int zoomTilePx() const { return zoomPx_; }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    int tilesWide() const { return tilesWide_; }
    int tilesHigh() const { return tilesHigh_; }

    // The cell under client point (x, y), by the same rule as every click; false off the board.
    bool cellAt(int x, int y, int& column, int& row) const;
    // The cell's pixels in the client, edges as cellAt finds them; empty for a cell off the board.
    PixelRect cellRect(int column, int row) const;
    // The board's pixels at this zoom, from its top-left corner, that lie in the client; empty without a
    // layout.
    PixelRect visibleBoardPixels() const;
    // The cells of which at least one pixel lies in the client: all a frame or a glow needs to draw.
    CellBlock visibleCells() const;
    bool wholeBoardInView() const;
    ScrollBarInfo scrollInfo(ViewAxis axis) const;

  private:
    void relayout();
    bool setZoom(int tilePx, int x, int y);
    int nextZoom(int from, bool in) const;
    bool scrollTo(int x, int y);

    int tilesWide_ = 0, tilesHigh_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool integerScaling_ = true;
    bool mayShrink_ = false;
    int zoomPx_ = 0;
    // The board pixel at the client's left and top edges, on an axis where the board is larger than the
    // client; 0 on an axis where it is centred.
    int scrollX_ = 0, scrollY_ = 0;
    int zoomWheelRest_ = 0;
    int scrollWheelRest_[2] = {0, 0};
    // The fitted layout of this client, against which zoom steps are measured.
    BoardLayout fitted_;
    BoardLayout layout_;
};
