// The application object: the window, the options, the layout and every Direct2D object.
#pragma once

#include <cstdint>
#include <memory>

#include "core/player_data.h"
#include "render/board_map.h"
#include "render/device_state.h"
#include "render/frame_plan.h"
#include "render/game_steps.h"
#include "render/tile_looks.h"
#include "save/file_port.h"
#include "sound/audio_target.h"
#include "win/board_cursor.h"
#include "win/command_line.h"
#include "win/window_system.h"
#include "win/window_types.h"

struct Settings;
struct LoadedGame;

// The Direct2D objects, each held in a ComPtr; only the Direct2D layer sees inside.
struct Direct2DObjects;
struct Direct2DObjectsDeleter {
    void operator()(Direct2DObjects* objects) const;
};

// A WAVE image inside the program's resources, which live as long as the process.
struct SoundResource {
    const std::uint8_t* data;
    std::uint32_t size;
};

struct BoardCell {
    int column;
    int row;
};

enum class MouseButton { Left, Right, Middle };

constexpr std::uint32_t kOverlappedWindowStyle = 0x00CF0000;
constexpr std::uint32_t kDefaultDpi = 96;
constexpr std::uint32_t kNothingShown = 0xFFFFFFFF;

// What the title says after "Torvix": the outcome of the last Save or Load, until a change the save file does
// not hold yet; or, once the game is won, how it was won.
enum class TitleStatus : std::uint8_t { None, Saved, SaveFailed, Loaded, LoadFailed, Solved };
// The win's suffix, " - solved in N moves (par P), m:ss", written at each win.
extern const wchar_t* const kTitleSolved;

class TorvixApp {
  public:
    TorvixApp();
    virtual ~TorvixApp();
    TorvixApp(const TorvixApp&) = delete;
    TorvixApp& operator=(const TorvixApp&) = delete;

    std::int32_t initialize();

    // Every message after WM_CREATE that the window-procedure frame does not answer itself. The
    // window is passed in because messages sent while the window is being created come before hwnd is set.
    LResult handleMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

    // Input, commands and timers.
    bool cellAtPoint(int x, int y, BoardCell& cell) const;
    void clickCell(int column, int row, Turn turn = Turn::Clockwise);
    // A mouse button pressed at a client point; false when the press is not the board's to take.
    bool onPress(int x, int y, MouseButton button, bool shiftHeld);
    void spinRandomTile();
    void setTitleStatus(TitleStatus status);
    void updateMoveCounter();
    // A new game of the current size (cut to what the screen holds) from a seed drawn from rand().
    void newGame();
    // A new game of this seed and size, as every machine makes it; false, with nothing changed, for a size
    // the screen does not hold; false too when the board bitmap cannot be made.
    bool newGameFromSeed(std::uint32_t seed, std::uint8_t wide, std::uint8_t high, bool daily = false);
    bool recreateBoardBitmap();
    void onCommand(unsigned id);
    // Puzzle codes. Starts the puzzle of `code` at its size and shows it, and returns null; or, with nothing
    // changed, returns the sentence that says why not: a size larger than the screen holds while large
    // boards are off, or a board that could not be made.
    const wchar_t* startPuzzle(const PuzzleCode& code, bool daily = false);
    // The puzzle of today in UTC, or a message that says why it cannot be played here.
    void startDailyPuzzle();
    void copyPuzzleCode();
    // Greys "Copy puzzle code" for a game without a code (one of an older save); run as the menu opens.
    void updateCodeMenu();
    // The first game of the run, for CMD_START_GAME: true when it was the puzzle the command line asked
    // for; otherwise the reason it was not played waits for reportStartRefusal.
    bool startRequestedPuzzle();
    // Once the window shows: why the command line's puzzle was not played, if it was not.
    void reportStartRefusal();
    // The history: each does nothing when it has nothing to do.
    void undo();
    void redo();
    void restart();
    // Locks an unlocked tile or unlocks a locked one; a step of the history, not a move.
    void lockCell(int column, int row);
    void unlockAll();
    // The tile the generator's solution says is wrong, turned as clicks turn it and locked, as one step;
    // nothing without a solution or on a solved board.
    void hint();
    // Greys Undo, Redo, Unlock all and Hint when they have nothing to do; run as the menu opens.
    void updateHistoryMenu();
    void onTimer(unsigned id);
    // A key pressed over the board, `repeats` times; false for a key the board does not play with.
    bool onKeyDown(unsigned key, unsigned repeats);
    // The mouse takes over from the keyboard: the outline goes until the next arrow key.
    void hideCursor();

    // The time played. It counts from a game's first move to its win while the window is active and shown
    // and no dialog is open; each game keeps its own in its extras.
    void onActivate(bool active);
    // Runs a modal dialog, the clock stopped while it is open.
    void runDialog(int templateId, WindowSystem::DialogProcedure procedure, LParam parameter);
    // The timer's item on the menu bar or off it, and its check mark; the time counts on either way.
    void setShowTimer(bool on);
    // The time so far goes to the game on the board: before anything takes that game away or sets its time.
    void pauseClock();
    // Whether the clock counts now, and the bar's text for it; after anything that may change either.
    void updateClock();
    // The tick timer: the bar's text, and the next tick.
    void onClockTick();

    // The records: a game's first move counts its start, a win its win; New and Load abandon the game on
    // the board. Each change is written to the player's file.
    void countFirstMove();
    void recordWin();
    void abandonGame();
    void resetPlayerRecords();
    // The Statistics dialog's text: every size played, the board's size first.
    const wchar_t* statisticsText();

    // Geometry, in device pixels.
    Point maxBoardTiles() const;
    void computeLayout(int clientWidth, int clientHeight);
    void resizeForTileSize(int tilePx, bool centre);
    void fitWindow(int preferredPx);
    void constrainSizing(unsigned edge, Rect& rect) const;
    void toggleIntegerScaling();
    // The option's value, its check mark, and the layout it asks for.
    void setIntegerScaling(bool on);
    // Links in the colour-blind pair or in red and green: the check mark, and the board redrawn at once.
    void setColourBlind(bool on);
    // The mistake marks on every tile or on none: the check mark, and the board redrawn where they change.
    void setShowMistakes(bool on);
    void onSize(int clientWidth, int clientHeight);
    void onGetMinMaxInfo(MinMaxInfo& info) const;
    void onExitSizeMove();
    void onDisplayChange();
    void onDpiChanged(std::uint32_t newDpi, const Rect& suggested);

    // Device resources and frames.
    // Makes whatever the device is missing. A part that fails discards the whole device, so that the next
    // call starts anew, and its code is returned: success means every part exists.
    std::int32_t createDeviceResources();
    void discardDeviceResources();
    // A whole frame.
    std::int32_t render(bool glow);
    // A frame of the screen pixels of these cells alone, when the target keeps a whole frame of this layout
    // to draw them over; otherwise a whole frame.
    std::int32_t render(const CellBlock& cells);
    // A repaint of these cells alone, for the paint message to draw.
    void invalidateCells(const CellBlock& cells);
    // The paint message, with the bounds of what the system wants painted.
    void onPaint(const Rect& area);
    // An empty board bitmap of the current board size in place of the old one; false leaves none.
    bool remakeBoardBitmap();
    void resizeRenderTarget(int width, int height);

    // The save file. With kNoFile the settings operations open the file themselves; a file they are
    // given is read or written at its position and left open.
    bool readSettings(FileHandle file);
    bool writeSettings(FileHandle file);
    bool saveGame();
    bool loadGame();
    // The Load command: the game from the file, the title suffix, the header rewritten, a frame.
    void onLoad();
    // A load read whole takes effect: options, board, locks, a frame's worth of tiles drawn once, then the
    // history from the block (or one that starts at the load) with the game's extras.
    void applyLoadedGame(const LoadedGame& loaded);
    // Options read from the header take effect: fields, the Sound check mark and the layout.
    void applySettings(const Settings& read);
    // The player's file: read once at start-up, after the settings; written by every command that changes
    // an option below or a record in `player`. A file that cannot be read leaves the defaults.
    bool readPlayerFile();
    bool writePlayerFile();
    // Sound: makes `sound` the one that playing plays; true when its voice exists.
    bool prepareSound(const SoundResource& sound);

    // The view over a board larger than the client, in use while Large boards is on: the option, the zoom
    // commands and the map, the wheel, the scroll bars, and presses and drags on the map.
    void setLargeBoards(bool on);
    void onViewCommand(unsigned id);
    // A wheel turn of `delta` (WM_MOUSEWHEEL's, or WM_MOUSEHWHEEL's when `horizontal`) at a screen point,
    // with the button-message flags of the keys held.
    void onMouseWheel(int delta, WParam keys, Point screen, bool horizontal);
    // A scroll bar's SB_ code, with the thumb's position for the thumb codes.
    void onScrollBar(ViewAxis axis, unsigned code, int thumb);
    // A press at a client point: true when the map took it, so that no tile turns.
    bool onMapPress(int x, int y);
    void onMouseMove(int x, int y);
    void onLeftButtonUp();

    WindowHandle hwnd = nullptr;
    std::uint32_t windowStyle = kOverlappedWindowStyle;
    std::uint32_t dpi = kDefaultDpi;
    std::int32_t preferredTilePx = 0;
    bool integerScaling = true;
    std::int32_t drawWidth = 0;
    std::int32_t drawHeight = 0;
    std::int32_t drawX = 0;
    std::int32_t drawY = 0;
    bool exactScale = true;
    bool soundOn = true;
    // The options kept in the player's file, with their defaults.
    bool showTimer = PlayerOptions{}.showTimer;
    bool largeBoards = PlayerOptions{}.largeBoards;
    bool colourBlind = PlayerOptions{}.colourBlind;
    bool showMistakes = PlayerOptions{}.showMistakes;
    // The records, and the options as last read or written.
    PlayerData player;
    TitleStatus titleStatus = TitleStatus::None;
    // What the command line asked for; taken by the first game.
    StartRequest startRequest;
    const wchar_t* startRefusal = nullptr;
    // Room for a refusal that names sizes.
    wchar_t refusalText[200] = {};
    std::uint32_t shownMoves = kNothingShown;
    // What the device holds and what the next frame may do with the target's picture.
    DeviceState device;
    // The factory and every device object; made by initialize.
    std::unique_ptr<Direct2DObjects, Direct2DObjectsDeleter> d2d;
    // The window has the activation, and whether one of the game's dialogs is open.
    bool windowActive = false;
    bool dialogOpen = false;
    BoardCursor cursor;
    BoardView view;
    // The map's placement as last drawn, and the corner it keeps while it can.
    MapPlacement map;
    MapCorner mapCorner = MapCorner::BottomRight;
    bool mapShown = false;
    bool mapDragging = false;
    AudioTarget audio;
    SoundResource clickSound = {nullptr, 0};
    SoundResource victorySound = {nullptr, 0};

  private:
    bool startNewGame(std::uint32_t seed, bool daily);
    // A turn shown as a click shows it; `moves` is +1 for a move made, -1 for one taken back.
    void playTurn(int column, int row, Turn turn, int moves);
    // The history's position put on the board and drawn whole; `otherGame` when it is the other slot's game,
    // whose size may differ.
    void showRebuiltPosition(bool otherGame);
    void stopCelebration();
    // The outline drawn away from where it was and where it is now.
    void showCursorMove(const BoardCursor& before);
    // The lock of one tile toggled and its picture redrawn.
    void showLockToggled(int column, int row);
    // A hint's `turns` (clockwise quarter turns, 1 to 3) played as clicks, forward or taken back, with the
    // lock put on first or taken off first when the hint put it there. Gives the turns made: forward, a
    // turn that wins the game ends them.
    std::uint8_t playHint(int column, int row, std::uint8_t turns, bool forward);
    // The marks found afresh for a board just replaced (new, loaded, rebuilt), when they are shown; runs
    // before the flush that draws them.
    void markWholeBoard();
    void rebuildLostBoardImage();
    // drawWidth / tilesWide, or 0 while either is 0 or the board is shown below 32 pixels per tile.
    int onScreenTilePx() const;
    Rect frame() const;
    // Largest whole multiple of the bitmap that fits the client, in pixels per tile; 0 for none.
    int wholeMultipleTilePx(int clientWidth, int clientHeight) const;

    // Window states a player reaches. Minimised, the client is empty and no frame is drawn; maximised,
    // the window is the system's to place, so a move it would have made waits for the restore.
    enum class RestoreFit : std::uint8_t { None, InPlace, Centred };
    bool clientHidden = false;
    // The client height of the last size message that showed the window.
    int clientHeightSeen = 0;
    RestoreFit restoreFit = RestoreFit::None;
    // The client area repaints asked for by clicks and not yet painted: a paint within it draws only itself.
    PixelRect pendingPaint;
    // The pixels of the outline a mouse press hid, which the press's first frame draws beside its own cells.
    PixelRect outlineLeft;
    // The frame arithmetic's view of the layout and the device, with or without the glow.
    FrameInput frameInput(bool glow) const;
    // Every frame: whole without a clip, else only the clip's pixels where the device state allows.
    std::int32_t render(bool glow, const PixelRect* clip);
    // The device layer's half, carried out with Direct2D (or by a test's fake): one part of the device made,
    // every object released in the fixed order, the board bitmap replaced by one of the board's size, whether
    // the system reports the window hidden, and the calls of one planned frame, with EndDraw's code.
    std::int32_t makeDevicePart(DevicePart part);
    void releaseDeviceObjects();
    bool replaceBoardBitmap();
    bool windowOccluded();
    // Without clips the frame is whole; with them it draws only their pixels, each clip in turn.
    std::int32_t presentFrame(const FramePlan& plan, const PixelRect* clips, int clipCount);
    void layOutInMaximisedWindow(bool centred);
    // The view's layout taken as the board's, with the scroll bars and the map to match.
    void takeViewLayout();
    // After a zoom or scroll that changed what the client shows: the new layout drawn whole.
    void showViewChange();
    void updateScrollBars();
    void placeMapNow();
    // The cursor's tile scrolled into view: true when the view moved (and was drawn whole).
    bool keepCursorInView();
    // Screen pixels of a frame limited to what the client shows.
    PixelRect insideClient(const PixelRect& area) const;
    // The map's blocks of these cells, whose tiles changed, uploaded before the next frame that shows them.
    void mapCellsChanged(const CellBlock& cells) { mapPending.add(cells); }
    void updateMapBlocks();
    // The device layer's half: a block of the map's one-pixel-a-tile bitmap from `pixels` (`pitch` bytes a
    // row, starting at the block's first cell).
    void uploadMapBlocks(const CellBlock& cells, const std::uint32_t* pixels, int pitch);
    // Tiles changed since the map was last uploaded, and whether all of them did (a new board or device).
    CellBlock mapPending;
    bool mapStale = true;
    ScrollBarInfo shownScroll[2] = {};
    bool settingScrollBars = false;
    unsigned sizeMessages = 0;
    // The map's blocks a clipped frame draws beside its cells, and those the paint of clicks still owes.
    PixelRect mapClip;
    PixelRect mapPaint;
    void fitAfterRestore();
    // The counter's text, with the client height kept when it makes the menu bar wrap or unwrap.
    void setMoveCounterText(const wchar_t* text);
    // After a change of the menu bar: the client height it had before, given back when the bar took or gave
    // a line.
    void keepClientHeight(int before);
    bool clockShouldRun() const;
    // The time played goes on the bar when its shown second changed.
    void showPlayedTime();
    void armClockTick();
    // The clock adds time to the current game's extras from clockSince on while it runs; the tick timer is
    // set while it runs too.
    bool clockRunning = false;
    bool clockTicking = false;
    std::uint64_t clockSince = 0;
    // The bar's item starts as "0:00".
    std::uint64_t shownSeconds = 0;
};

// The one application object, for the tile copies that reach its bitmaps.
extern TorvixApp* theApp;
