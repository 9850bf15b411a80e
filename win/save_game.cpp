// The options and the one saved game in the save file: what the application reads, writes and applies.
#include "core/board.h"
#include "core/mistakes.h"
#include "render/tile_drawing.h"
#include "save/player_file.h"
#include "save/save_extension.h"
#include "save/save_file.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

Settings currentSettings(const TorvixApp& app) {
    return {app.soundOn, board.tilesWide, board.tilesHigh, app.preferredTilePx, app.integerScaling};
}

}  // namespace

void TorvixApp::applySettings(const Settings& read) {
    soundOn = read.soundOn;
    board.tilesWide = read.tilesWide;
    board.tilesHigh = read.tilesHigh;
    preferredTilePx = read.preferredTilePx;
    if (hwnd) {
        WindowSystem::setMenuCheck(hwnd, CMD_SOUND, soundOn);
        setIntegerScaling(read.integerScaling);
    } else {
        // During construction there is no window yet; initialize sets the check marks and the layout.
        integerScaling = read.integerScaling;
    }
}

bool TorvixApp::readSettings(FileHandle file) {
    FileHandle opened = kNoFile;
    if (file == kNoFile) {
        if (!FilePort::findDocuments()) return false;
        opened = file = FilePort::openForReading(SaveFileName::Save);
        if (file == kNoFile) return false;
    }
    Settings read{};
    const bool ok = readSettingsHeader(file, read);
    if (ok) {
        applySettings(read);
    } else {
        // soundOn stays: construction sets its default itself.
        board.tilesWide = kDefaultSettings.tilesWide;
        board.tilesHigh = kDefaultSettings.tilesHigh;
        preferredTilePx = kDefaultSettings.preferredTilePx;
        integerScaling = kDefaultSettings.integerScaling;
    }
    if (opened != kNoFile) FilePort::close(opened);
    return ok;
}

bool TorvixApp::writeSettings(FileHandle file) {
    if (file != kNoFile) return writeSettingsHeader(file, currentSettings(*this));
    return FilePort::findDocuments() && replaceSaveFile(currentSettings(*this), false);
}

bool TorvixApp::saveGame() {
    // The time saved is the time played up to now.
    pauseClock();
    const bool saved = FilePort::findDocuments() && replaceSaveFile(currentSettings(*this), true);
    updateClock();
    return saved;
}

bool TorvixApp::loadGame() {
    if (!FilePort::findDocuments()) return false;
    FileHandle file = FilePort::openForReading(SaveFileName::Save);
    if (file == kNoFile) return false;
    // Everything is read and checked before anything is applied: the header's options lay the window out
    // for the header's board, which restoring the fields afterwards would not undo. Static: the history is
    // far larger than a stack, and nothing is allocated during play.
    static LoadedGame loaded;
    const bool ok = readSavedGame(file, loaded);
    FilePort::close(file);
    if (ok) applyLoadedGame(loaded);
    return ok;
}

void TorvixApp::applyLoadedGame(const LoadedGame& loaded) {
    // A game in progress can be taken back; a won one cannot.
    const bool replacing = !board.solved;
    pauseClock();
    abandonGame();
    applySettings(loaded.settings);
    applyGameRecord(loaded.record);
    // The loaded game's locks before its tiles are drawn, so that they are drawn once, as they are.
    if (loaded.historyTaken) {
        locks = loaded.saved.locks;
    } else {
        clearLocks();
    }
    // The cursor of a new board, new or loaded, waits for an arrow key to appear on its source.
    cursor = {};
    updateMoveCounter();
    // Without a new board bitmap the copies below are skipped but the grids still settle; the next
    // device rebuild draws every cell from them.
    recreateBoardBitmap();
    // The saved power is what the marks take as lit, as the flush commits it.
    markWholeBoard();
    flushDirtyTiles(mistakes.cell);
    // After the redraw, which settles the tiles the history starts from.
    if (loaded.historyTaken) {
        startSavedHistory(loaded.saved.game, loaded.saved.locks, replacing);
    } else {
        startHistory(replacing, loaded.saved.game.extras);
    }
    updateClock();
}

bool TorvixApp::readPlayerFile() {
    const bool read = FilePort::findDocuments() && readPlayerData(player) == PlayerFileRead::Read;
    if (!read) player = PlayerData{};
    showTimer = player.options.showTimer;
    largeBoards = player.options.largeBoards;
    colourBlind = player.options.colourBlind;
    showMistakes = player.options.showMistakes;
    return read;
}

bool TorvixApp::writePlayerFile() {
    player.options = {showTimer, largeBoards, colourBlind, showMistakes};
    return FilePort::findDocuments() && replacePlayerFile(player);
}
