// The options and the one saved game in the save file: what the application reads, writes and applies.
#include "core/board.h"
#include "render/tile_drawing.h"
#include "save/save_extension.h"
#include "save/save_file.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

// The last load's block, taken only when it belongs to the loaded record.
SavedExtension stagedExtension;
bool extensionTaken = false;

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
    return FilePort::findDocuments() && replaceSaveFile(currentSettings(*this), true);
}

bool TorvixApp::loadGame() {
    if (!FilePort::findDocuments()) return false;
    FileHandle file = FilePort::openForReading(SaveFileName::Save);
    if (file == kNoFile) return false;
    // Header and record are both read and checked before anything is applied: the header's options
    // lay the window out for the header's board, which restoring the fields afterwards would not undo.
    static GameRecord staged;
    Settings read{};
    const bool ok = readSettingsHeader(file, read) && readGameRecord(file, staged);
    // Whatever the block holds, the record alone still loads.
    extensionTaken = ok && readExtension(file, staged, stagedExtension);
    FilePort::close(file);
    if (!ok) return false;
    applySettings(read);
    applyGameRecord(staged);
    updateMoveCounter();
    // Without a new board bitmap the copies below are skipped but the grids still settle; the next
    // device rebuild draws every cell from them.
    recreateBoardBitmap();
    flushDirtyTiles();
    return true;
}

void TorvixApp::startLoadedHistory(bool replacing) {
    if (extensionTaken) {
        startSavedHistory(stagedExtension.game, stagedExtension.locks, replacing);
    } else {
        startHistory(replacing);
    }
}
