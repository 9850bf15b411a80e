// Clicks, commands, timers, the title suffix and the move counter: the game's side of the window.
#include <charconv>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "core/board.h"
#include "core/generator.h"
#include "core/history.h"
#include "core/mistakes.h"
#include "core/power.h"
#include "core/puzzle_code.h"
#include "render/game_steps.h"
#include "render/tile_drawing.h"
#include "save/save_file.h"
#include "win/dialogs.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

TorvixApp* theApp = nullptr;

namespace {

const wchar_t* suffixOf(TitleStatus status) {
    switch (status) {
        case TitleStatus::Saved:
            return L" - saved";
        case TitleStatus::SaveFailed:
            return L" - save failed";
        case TitleStatus::Loaded:
            return L" - loaded";
        case TitleStatus::LoadFailed:
            return L" - load failed";
        case TitleStatus::Solved:
            return kTitleSolved;
        case TitleStatus::None:
            break;
    }
    return L"";
}

// "Moves: " leaves eight digits in the 16-unit counter text.
constexpr std::uint32_t kLargestShownMoveCount = 99999999;

}  // namespace

TorvixApp::TorvixApp() {
    if (!readSettings(kNoFile)) {
        soundOn = kDefaultSettings.soundOn;
        integerScaling = kDefaultSettings.integerScaling;
        board.tilesWide = kDefaultSettings.tilesWide;
        board.tilesHigh = kDefaultSettings.tilesHigh;
    }
    readPlayerFile();
}

bool TorvixApp::cellAtPoint(int x, int y, BoardCell& cell) const {
    return cellAtLayout({drawX, drawY, drawWidth, drawHeight, exactScale}, board.tilesWide, board.tilesHigh,
                        x, y, cell.column, cell.row);
}

void TorvixApp::clickCell(int column, int row, Turn turn) {
    recordStep({turn == Turn::Clockwise ? StepKind::Turn : StepKind::TurnBack,
                static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 0});
    countFirstMove();
    playTurn(column, row, turn, 1);
}

bool TorvixApp::onPress(int x, int y, MouseButton button, bool shiftHeld) {
    // A press on the map moves the view there, and turns no tile whichever button it is.
    if (mapContains(map, x, y)) {
        if (button == MouseButton::Left) onMapPress(x, y);
        return true;
    }
    // A won board takes every press and answers none until the next game.
    if (board.solved) return true;
    BoardCell cell;
    if (!cellAtPoint(x, y, cell)) return false;
    if (button == MouseButton::Middle || (button == MouseButton::Left && shiftHeld)) {
        hideCursor();
        lockCell(cell.column, cell.row);
        return true;
    }
    // A locked tile is meant to stay as it is: the press is taken, and nothing happens.
    if (isLocked(cell.column, cell.row)) return true;
    hideCursor();
    clickCell(cell.column, cell.row, button == MouseButton::Right ? Turn::CounterClockwise : Turn::Clockwise);
    return true;
}

void TorvixApp::playTurn(int column, int row, Turn turn, int moves) {
    rebuildLostBoardImage();
    setTitleStatus(TitleStatus::None);
    board.moveCount += static_cast<std::uint32_t>(moves);
    updateMoveCounter();
    if (soundOn) audio.playSound();
    // The pressed picture goes on screen before the flood runs, so the click feels immediate.
    turnTileShowingPress(column, row, turn);
    CellBlock changed;
    changed.add(column, row);
    render(changed);
    changed = settleTurnedTile(column, row, showMistakes);
    // The first move starts the clock, the win stops it.
    updateClock();
    if (board.solved) {
        recordWin();
        render(true);
        WindowSystem::sleepMs(kWinPauseMs);
        if (soundOn) {
            prepareSound(victorySound);
            audio.playSound();
        }
        WindowSystem::startTimer(hwnd, TIMER_GLOW, kGlowMs);
        // The glow frame stays up until the next paint; no repaint is asked for.
        return;
    }
    invalidateCells(changed);
}

void TorvixApp::spinRandomTile() {
    rebuildLostBoardImage();
    mapCellsChanged(spinRandomTileOnBoard());
    render(true);
}

void TorvixApp::setTitleStatus(TitleStatus status) {
    if (status == titleStatus) return;
    titleStatus = status;
    if (!hwnd) return;
    wchar_t title[128] = L"Torvix";
    std::wcsncat(title, suffixOf(status), std::size(title) - std::wcslen(title) - 1);
    WindowSystem::setTitle(hwnd, title);
}

void TorvixApp::updateMoveCounter() {
    if (board.moveCount == shownMoves) return;
    shownMoves = board.moveCount;
    std::uint32_t shown = shownMoves < kLargestShownMoveCount ? shownMoves : kLargestShownMoveCount;
    // to_chars rather than swprintf: the mingw runtime's wide printf and its float formatting would add
    // some 20 KB to an exe that only ever prints this one number.
    char digits[10];
    char* digitsEnd = std::to_chars(std::begin(digits), std::end(digits), shown).ptr;
    wchar_t text[16] = L"Moves: ";
    wchar_t* out = text + std::wcslen(text);
    for (const char* digit = digits; digit != digitsEnd; ++digit) *out++ = static_cast<wchar_t>(*digit);
    *out = L'\0';
    setMoveCounterText(text);
}

void TorvixApp::newGame() {
    Point fits = maxBoardTiles();
    if (board.tilesWide > fits.x) board.tilesWide = static_cast<std::uint8_t>(fits.x);
    if (board.tilesHigh > fits.y) board.tilesHigh = static_cast<std::uint8_t>(fits.y);
    // The seed comes from rand()'s stream, which start-up seeds from the clock.
    startNewGame(drawSeed(), false);
}

bool TorvixApp::newGameFromSeed(std::uint32_t seed, std::uint8_t wide, std::uint8_t high, bool daily) {
    // With large boards on, any size a board can have.
    const Point fits = largeBoards ? Point{kMaxBoardTiles, kMaxBoardTiles} : maxBoardTiles();
    // A smaller board would be another puzzle, so a size that does not fit is refused rather than cut.
    if (wide < kMinBoardTiles || high < kMinBoardTiles || wide > kMaxBoardTiles || high > kMaxBoardTiles ||
        wide > fits.x || high > fits.y)
        return false;
    board.tilesWide = wide;
    board.tilesHigh = high;
    return startNewGame(seed, daily);
}

bool TorvixApp::startNewGame(std::uint32_t seed, bool daily) {
    // A game in progress can be taken back; a won one, or none at all, cannot.
    const bool replacing = !board.solved;
    setTitleStatus(TitleStatus::None);
    if (!recreateBoardBitmap()) return false;
    pauseClock();
    abandonGame();
    writeSettings(kNoFile);
    // Before the board is drawn, so that no tile of the new game shows the old game's lock.
    clearLocks();
    // The cursor of a new board, new or loaded, waits for an arrow key to appear on its source.
    cursor = {};
    // The counter shows the new game's 0 before its puzzle is dealt and drawn.
    board.moveCount = 0;
    updateMoveCounter();
    // With sound off too, so that switching it on makes the next click heard at once.
    prepareSound(clickSound);
    // Static: the solution is a whole grid, and nothing is allocated during play.
    static GameExtras made;
    made = kUnknownExtras;
    made.daily = daily;
    dealPuzzle(seed, made, showMistakes);
    startHistory(replacing, made);
    updateClock();
    return true;
}

bool TorvixApp::recreateBoardBitmap() {
    stopCelebration();
    if (createDeviceResources() < 0) return false;
    if (!remakeBoardBitmap()) return false;
    // A new board is shown whole at first, with its map drawn anew.
    view.setBoard(board.tilesWide, board.tilesHigh);
    mapStale = true;
    fitWindow(preferredTilePx);
    return true;
}

void TorvixApp::onCommand(unsigned id) {
    switch (id) {
        case CMD_EXIT:
            WindowSystem::destroyWindow(hwnd);
            break;
        case CMD_START_GAME:
            if (startRequestedPuzzle()) break;
            newGame();
            render(false);
            break;
        case CMD_SAVE:
            setTitleStatus(saveGame() ? TitleStatus::Saved : TitleStatus::SaveFailed);
            break;
        case CMD_LOAD:
            onLoad();
            break;
        case CMD_SOUND:
            soundOn = !soundOn;
            WindowSystem::setMenuCheck(hwnd, CMD_SOUND, soundOn);
            writeSettings(kNoFile);
            break;
        case CMD_COLOUR_BLIND:
            setColourBlind(!colourBlind);
            writePlayerFile();
            break;
        case CMD_LARGE_BOARDS:
            setLargeBoards(!largeBoards);
            writePlayerFile();
            break;
        case CMD_ZOOM_IN:
        case CMD_ZOOM_OUT:
        case CMD_FIT_BOARD:
        case CMD_MAP:
            onViewCommand(id);
            break;
        case CMD_INTEGER_SCALING:
            toggleIntegerScaling();
            // A maximised window's tile size is not one to fit a restored window to.
            if (int px = onScreenTilePx(); px != 0 && !WindowSystem::isMaximised(hwnd)) preferredTilePx = px;
            writeSettings(kNoFile);
            break;
        case CMD_NEW:
            runDialog(kSettingsDialogId, gameSettingsDialogProcedure, reinterpret_cast<LParam>(this));
            break;
        case CMD_ABOUT:
            runDialog(kAboutDialogId, aboutDialogProcedure, 0);
            break;
        case CMD_STATISTICS:
            runDialog(kStatisticsDialogId, statisticsDialogProcedure, reinterpret_cast<LParam>(this));
            break;
        case CMD_SHOW_TIMER:
            setShowTimer(!showTimer);
            writePlayerFile();
            break;
        case CMD_UNDO:
            undo();
            break;
        case CMD_REDO:
            redo();
            break;
        case CMD_RESTART:
            restart();
            break;
        case CMD_UNLOCK_ALL:
            unlockAll();
            break;
        case CMD_COPY_CODE:
            copyPuzzleCode();
            break;
        case CMD_NEW_FROM_CODE:
            runDialog(kCodeDialogId, puzzleCodeDialogProcedure, reinterpret_cast<LParam>(this));
            break;
        case CMD_DAILY:
            startDailyPuzzle();
            break;
        case CMD_HINT:
            hint();
            break;
        case CMD_SHOW_MISTAKES:
            setShowMistakes(!showMistakes);
            writePlayerFile();
            break;
    }
}

void TorvixApp::setColourBlind(bool on) {
    colourBlind = on;
    WindowSystem::setMenuCheck(hwnd, CMD_COLOUR_BLIND, on);
    boardLooks.palette = on ? LinkPalette::ColourBlind : LinkPalette::Standard;
    // Before the first game there is no board image to redraw; the first game draws in the palette.
    if (!device.has(DevicePart::BoardBitmap)) return;
    redrawAllTiles();
    // A won board keeps its glow, in the new colours.
    render(board.solved != 0);
}

void TorvixApp::onTimer(unsigned id) {
    switch (id) {
        case TIMER_GLOW:
            WindowSystem::stopTimer(hwnd, TIMER_GLOW);
            WindowSystem::startTimer(hwnd, TIMER_IDLE, kIdleMs);
            break;
        case TIMER_IDLE:
            WindowSystem::stopTimer(hwnd, TIMER_IDLE);
            WindowSystem::startTimer(hwnd, TIMER_SPIN, kSpinMs);
            break;
        case TIMER_SPIN:
            spinRandomTile();
            break;
        case TIMER_CLOCK:
            onClockTick();
            break;
    }
}

void TorvixApp::rebuildLostBoardImage() {
    // After a lost device the next board image is redrawn whole from scratch, committing every cell.
    // That has to happen before a tile is turned, or the turn would be overwritten by the old value.
    if (!device.has(DevicePart::BoardBitmap)) createDeviceResources();
}

int TorvixApp::onScreenTilePx() const {
    if (drawWidth == 0 || board.tilesWide == 0) return 0;
    const int px = drawWidth / board.tilesWide;
    // A board scaled down to fit a screen too small for it shows no tile size worth remembering.
    return px >= kTilePx ? px : 0;
}

void TorvixApp::onLoad() {
    const bool loaded = loadGame();
    // A loaded game is played like a new one: after a win the prepared sound is the victory's.
    if (loaded) prepareSound(clickSound);
    setTitleStatus(loaded ? TitleStatus::Loaded : TitleStatus::LoadFailed);
    // Whatever the outcome, the header then says what is in effect.
    writeSettings(kNoFile);
    render(false);
}
