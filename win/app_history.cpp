// Undo, Redo and Restart: the history's steps taken back and replayed on the board, shown as play shows them.
#include "core/board.h"
#include "core/history.h"
#include "core/mistakes.h"
#include "render/game_steps.h"
#include "render/tile_drawing.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// While the board is solved its own steps stay as they are; only the way to the other game is open.
bool offered(const Step* step) {
    if (!step) return false;
    return step->kind == StepKind::TookOver || step->kind == StepKind::GaveWay || !board.solved;
}

Turn opposite(Turn turn) { return turn == Turn::Clockwise ? Turn::CounterClockwise : Turn::Clockwise; }
Turn turnOf(const Step& step) {
    return step.kind == StepKind::Turn ? Turn::Clockwise : Turn::CounterClockwise;
}

bool gameExists() { return currentGame().tilesWide != 0; }

}  // namespace

void TorvixApp::undo() {
    const Step* step = stepToUndo();
    if (!offered(step)) return;
    const Step taken = *step;
    switch (taken.kind) {
        case StepKind::Turn:
        case StepKind::TurnBack:
            stepBack();
            playTurn(taken.x, taken.y, opposite(turnOf(taken)), -1);
            break;
        case StepKind::Lock:
            stepBack();
            showLockToggled(taken.x, taken.y);
            break;
        case StepKind::Hint:
            stepBack();
            playHint(taken.x, taken.y, taken.turns, false);
            break;
        case StepKind::TookOver:
            pauseClock();
            crossToOtherGame(false);
            showRebuiltPosition(true);
            break;
        default:
            stepBack();
            showRebuiltPosition(false);
            break;
    }
}

void TorvixApp::redo() {
    const Step* step = stepToRedo();
    if (!offered(step)) return;
    const Step replayed = *step;
    switch (replayed.kind) {
        case StepKind::Turn:
        case StepKind::TurnBack:
            stepForward();
            playTurn(replayed.x, replayed.y, turnOf(replayed), 1);
            break;
        case StepKind::Lock:
            stepForward();
            showLockToggled(replayed.x, replayed.y);
            break;
        case StepKind::Hint:
            stepForward();
            playHint(replayed.x, replayed.y, replayed.turns, true);
            break;
        case StepKind::GaveWay:
            pauseClock();
            crossToOtherGame(true);
            showRebuiltPosition(true);
            break;
        default:
            stepForward();
            showRebuiltPosition(false);
            break;
    }
}

void TorvixApp::restart() {
    if (!gameExists()) return;
    // A won game starts over afresh: what led to the win is not brought back, as New does not bring back a
    // won game either.
    if (board.solved) {
        forgetSteps();
    } else {
        recordStep({StepKind::Restart, 0, 0, 0});
    }
    // Seed and solution stay; the clock starts over, and the game is marked for good as restarted.
    pauseClock();
    GameExtras& extras = currentExtras();
    extras.playedMs = 0;
    extras.restarted = true;
    showRebuiltPosition(false);
}

void TorvixApp::lockCell(int column, int row) {
    if (board.solved) return;
    recordStep({StepKind::Lock, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 0});
    showLockToggled(column, row);
}

void TorvixApp::unlockAll() {
    if (board.solved || locks.count == 0) return;
    recordStep({StepKind::UnlockAll, 0, 0, 0});
    showRebuiltPosition(false);
}

void TorvixApp::updateHistoryMenu() {
    WindowSystem::setMenuEnabled(hwnd, CMD_UNDO, offered(stepToUndo()));
    WindowSystem::setMenuEnabled(hwnd, CMD_REDO, offered(stepToRedo()));
    WindowSystem::setMenuEnabled(hwnd, CMD_RESTART, gameExists());
    WindowSystem::setMenuEnabled(hwnd, CMD_UNLOCK_ALL, locks.count != 0 && !board.solved);
    WindowSystem::setMenuEnabled(hwnd, CMD_HINT,
                                 gameExists() && !board.solved && currentExtras().solutionKnown);
}

void TorvixApp::showRebuiltPosition(bool otherGame) {
    rebuildPosition();
    if (otherGame) {
        // As a load does: the window refits to the game's size and the settings say what is on screen. The
        // cursor goes too: its cell may lie off the other game's board.
        cursor = {};
        recreateBoardBitmap();
        writeSettings(kNoFile);
    } else {
        stopCelebration();
    }
    // After a win the prepared sound is the victory's.
    prepareSound(clickSound);
    // Marked after the flood, which unmarks cells whose stored power it finds unchanged.
    floodWithoutWin();
    markAllDirty();
    markWholeBoard();
    flushDirtyTiles(mistakes.cell);
    mapStale = true;
    setTitleStatus(TitleStatus::None);
    updateMoveCounter();
    updateClock();
    render(false);
}

void TorvixApp::showLockToggled(int column, int row) {
    rebuildLostBoardImage();
    // The save holds the locks too.
    setTitleStatus(TitleStatus::None);
    toggleLock(column, row);
    drawTile(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
             board.tiles[cellIndex(column, row)], false);
    WindowSystem::invalidate(hwnd);
}

void TorvixApp::stopCelebration() {
    device.endGlow();
    WindowSystem::stopTimer(hwnd, TIMER_GLOW);
    WindowSystem::stopTimer(hwnd, TIMER_IDLE);
    WindowSystem::stopTimer(hwnd, TIMER_SPIN);
}
