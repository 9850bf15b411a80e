// The fixture of the shell tests: a fresh fake window system, a 20 x 10 board and an attached TorvixApp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "tests/support/memory_files.h"
#include "tests/win/fake_window_system.h"
#include "win/torvix_app.h"

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// Every field and grid, compared member by member so that padding plays no part.
inline bool sameBoard(const Board& a, const Board& b) {
    return a.tilesWide == b.tilesWide && a.tilesHigh == b.tilesHigh && a.originX == b.originX &&
           a.originY == b.originY && a.endX == b.endX && a.endY == b.endY && a.sourceX == b.sourceX &&
           a.sourceY == b.sourceY && a.solved == b.solved && a.moveCount == b.moveCount &&
           std::memcmp(a.tiles, b.tiles, sizeof a.tiles) == 0 &&
           std::memcmp(a.scratch, b.scratch, sizeof a.scratch) == 0 &&
           std::memcmp(a.dirty, b.dirty, sizeof a.dirty) == 0 &&
           std::memcmp(a.cellStack, b.cellStack, sizeof a.cellStack) == 0;
}

class ShellTest : public testing::Test {
  protected:
    // The frame of the fake at 96 DPI.
    static constexpr int kFrameWidth = 16;
    static constexpr int kFrameHeight = 59;

    void SetUp() override {
        fake::reset();
        memfs::reset();
        board = Board{};
        std::memset(&history, 0, sizeof history);
        clearLocks();
        boardLooks = {};
        board.tilesWide = 20;
        board.tilesHigh = 10;
        app.hwnd = fake::windowHandle();
        theApp = &app;
    }

    // The next fixture's application reads the settings before SetUp runs: it finds no file.
    void TearDown() override {
        theApp = nullptr;
        memfs::reset();
    }

    LResult send(unsigned message, WParam wParam = 0, LParam lParam = 0) {
        return app.handleMessage(app.hwnd, message, wParam, lParam);
    }

    // A press at client (x, y), packed into 16-bit halves as the system packs it.
    LResult press(int x, int y, unsigned button = Msg::kLeftButtonDown) {
        std::uint32_t packed =
            (static_cast<std::uint32_t>(y) & 0xFFFF) << 16 | (static_cast<std::uint32_t>(x) & 0xFFFF);
        return send(button, 0, static_cast<LParam>(packed));
    }

    static Rect windowWithClient(int left, int top, int clientWidth, int clientHeight) {
        return {left, top, left + clientWidth + kFrameWidth, top + clientHeight + kFrameHeight};
    }

    // The window as a drag leaves it, with its size message delivered; the log starts afresh.
    void dragTo(int left, int top, int clientWidth, int clientHeight) {
        fake::userSetsWindow(windowWithClient(left, top, clientWidth, clientHeight));
        log().clear();
    }

    std::vector<std::string>& log() { return fake::state().log; }

    TorvixApp app;
};
