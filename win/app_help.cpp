// Help for a stuck player: a hint that turns one wrong tile to the generator's solution, and the marks on
// tiles no solution can hold.
#include "core/board.h"
#include "core/hint.h"
#include "core/history.h"
#include "core/mistakes.h"
#include "render/tile_drawing.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// Three clockwise quarter turns are made as one turn back, as the fewest turns go.
constexpr std::uint8_t kOneTurnBack = 3;

std::uint8_t stepTurns(const TileTurns& turns) {
    return turns.rotation == Rotation::CounterClockwise ? kOneTurnBack : turns.count;
}

}  // namespace

void TorvixApp::hint() {
    GameExtras& extras = currentExtras();
    Hint found{};
    if (!extras.solutionKnown || !findHint(extras.solution, found)) return;
    extras.helped = true;
    // Recorded as played: where another solution than the generator's is reached half-way, the game is won
    // with one turn of two.
    const std::uint8_t made = playHint(found.x, found.y, stepTurns(found.turns), true);
    recordStep({StepKind::Hint, found.x, found.y, made});
}

std::uint8_t TorvixApp::playHint(int column, int row, std::uint8_t turns, bool forward) {
    // The lock changes before the turns, so that each turn's pictures show the lock as the step leaves it. A
    // hint on a locked tile keeps its lock, and taking the hint back leaves it there.
    if (forward ? !isLocked(column, row)
                : !lockedAtPosition(currentGame(), currentGame().position, column, row))
        toggleLock(column, row);
    const bool back = turns == kOneTurnBack;
    const int count = back ? 1 : turns;
    const Turn turn = back == forward ? Turn::CounterClockwise : Turn::Clockwise;
    for (int k = 0; k < count; ++k) {
        playTurn(column, row, turn, forward ? 1 : -1);
        if (forward && board.solved) return back ? kOneTurnBack : static_cast<std::uint8_t>(k + 1);
    }
    return turns;
}

void TorvixApp::setShowMistakes(bool on) {
    showMistakes = on;
    WindowSystem::setMenuCheck(hwnd, CMD_SHOW_MISTAKES, on);
    rebuildLostBoardImage();
    if (on) {
        markAllMistakes();
    } else {
        clearMistakes();
    }
    const CellBlock drawn = flushDirtyTiles(mistakes.cell);
    if (!drawn.empty()) invalidateCells(drawn);
}

void TorvixApp::markWholeBoard() {
    if (showMistakes) markAllMistakes();
}
