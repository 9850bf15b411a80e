// Puzzle codes in the shell: the code dialog, /puzzle on the command line, Copy puzzle code, the daily
// puzzle, and the code kept with its game through save, load and take-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/history.h"
#include "core/puzzle_code.h"
#include "save/save_file.h"
#include "tests/support/memory_files.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/one_click_from_win.h"
#include "tests/win/shell_fixture.h"
#include "win/command_line.h"
#include "win/dialogs.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// Each character is cut to one byte, so the result is right for ASCII alone, which is what the
// codes and messages compared here are made of. The text must be null-terminated and not null.
std::string narrow(const wchar_t* text) {
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
}

// The puzzle as the player sees it: size, source and tiles.
bool samePuzzle(const Board& a, const Board& b) {
    // The comparison takes in the whole tile array, cells outside the current size included, so
    // whatever a previous, larger game left there would count as a difference. Moves, locks and
    // the seed play no part.
    return a.tilesWide == b.tilesWide && a.tilesHigh == b.tilesHigh && a.sourceX == b.sourceX &&
           a.sourceY == b.sourceY && std::memcmp(a.tiles, b.tiles, sizeof a.tiles) == 0;
}

// The fake's 1920 x 1040 work area holds 59 x 30 tiles.
class Codes : public ShellTest {
  protected:
    // The game started here gives each test a board to keep or replace, and clearing the log
    // afterwards keeps its drawing out of the exact event lists compared below.
    void SetUp() override {
        ShellTest::SetUp();
        send(Msg::kCommand, CMD_START_GAME);
        log().clear();
    }

    // "New from code..." with `typed` in the field and OK pressed; the log holds what followed the opening.
    void typeCode(
        const std::string& typed, std::function<void()> then = [] {}) {
        // The hook has to be set before the command is sent, because it runs inside that send,
        // while the dialog is open. That is also why it may capture `typed` and `then` by
        // reference.
        fake::dialog().whileOpen = [&] {
            log().clear();
            fake::dialog().editTexts[DialogItem::kCodeEdit] = typed;
            EXPECT_TRUE(fake::dialogCommand(DialogItem::kOk));
            then();
        };
        EXPECT_EQ(send(Msg::kCommand, CMD_NEW_FROM_CODE), 0);
    }

    // Emptying the clipboard first makes a command that copies nothing give "" instead of the code
    // left by an earlier call. The command is a real one, so it leaves its own events in the log.
    std::string copiedCode() {
        fake::state().clipboard.clear();
        send(Msg::kCommand, CMD_COPY_CODE);
        return fake::state().clipboard;
    }

    // The enabled state is worked out when a menu is about to open, so the message must come
    // first; without it the flag read would be that of an earlier moment.
    bool copyOffered() {
        send(Msg::kInitMenuPopup);
        return fake::state().menuEnabled[CMD_COPY_CODE];
    }

    // The check character at the end comes from formatCode, so callers give just size and seed.
    // Codes written out in full elsewhere in these tests pin the format itself.
    static std::string code(std::uint8_t wide, std::uint8_t high, std::uint32_t seed) {
        wchar_t text[kCodeCapacity];
        formatCode({wide, high, seed}, text);
        return narrow(text);
    }
};

TEST_F(Codes, TheDialogOpensOnItsFieldAndOkStartsThePuzzleOfTheCodeAtItsSize) {
    // The blanks on both sides are part of the test: they must be skipped, and the code copied
    // afterwards comes back without them.
    const std::string typed = "  " + code(9, 7, 0x0BADF00D) + " ";
    typeCode(typed);
    EXPECT_EQ(board.tilesWide, 9);
    EXPECT_EQ(board.tilesHigh, 7);
    EXPECT_EQ(currentExtras().seed, 0x0BADF00Du);
    EXPECT_FALSE(currentExtras().daily);
    const Strings actions = fake::actions();
    ASSERT_FALSE(actions.empty());
    // As endDialog is the last action, the frame looked for next must have been drawn while the
    // dialog was still open.
    EXPECT_EQ(actions.back(), "endDialog 1");
    EXPECT_NE(std::find(actions.begin(), actions.end(), "render glow=0"), actions.end())
        << "the puzzle is shown";
    EXPECT_EQ(copiedCode(), code(9, 7, 0x0BADF00D));

    // This second opening is compared whole, so any extra action, or another order of these three,
    // fails the test.
    log().clear();
    send(Msg::kCommand, CMD_NEW_FROM_CODE);
    EXPECT_EQ(fake::actions(),
              (Strings{"runModalDialog 141 app", "setUserData", "dialogOpened focus=first"}));
}

TEST_F(Codes, TheDialogRefusesAMistypedOrOversizedCodeWithAMessageAndStaysOpen) {
    struct Case {
        std::string typed;
        std::string message;
    };
    // The second code lacks its last group, and the third has C8 where the check character 8
    // belongs to C9. The last two each pass one limit by a single tile, 60 against 59 and 31
    // against 30, so width and height are tested apart.
    const Case cases[] = {
        {"", narrow(codeErrorMessage(CodeError::Empty))},
        {"20x10-7F3A21C9", narrow(codeErrorMessage(CodeError::Shape))},
        {"20x10-7F3A21C8-8", narrow(codeErrorMessage(CodeError::Check))},
        // Longer than the dialog reads: never cut down to a code.
        {"20x10-7F3A21C9-8" + std::string(40, ' ') + "x", narrow(codeErrorMessage(CodeError::Shape))},
        {code(60, 10, 1),
         "This puzzle is 60 by 10 tiles, and this screen holds at most 59 by 30. Turn on Large "
         "boards in the Options menu to play larger boards."},
        {code(20, 31, 1),
         "This puzzle is 20 by 31 tiles, and this screen holds at most 59 by 30. Turn on Large "
         "boards in the Options menu to play larger boards."},
    };
    const std::string before = copiedCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeCode(c.typed);
        // The log was emptied just before OK, so a lone message also proves that no endDialog and
        // no frame followed.
        EXPECT_EQ(fake::actions(), (Strings{"showMessage dialog " + c.message}));
        EXPECT_EQ(copiedCode(), before) << "the game on the board stays";
    }
}

TEST_F(Codes, WithLargeBoardsOnACodeLargerThanTheScreenIsPlayed) {
    // The option is set directly, without its menu command, so the game from SetUp stays as it was
    // until the code is played. Both 127 and 90 are past the 59 by 30 limit.
    app.largeBoards = true;
    typeCode(code(127, 90, 7));
    EXPECT_EQ(board.tilesWide, 127);
    EXPECT_EQ(board.tilesHigh, 90);
    EXPECT_EQ(copiedCode(), code(127, 90, 7));
}

TEST_F(Codes, CancelLeavesTheGame) {
    const std::string before = copiedCode();
    fake::dialog().whileOpen = [] {
        fake::dialog().editTexts[DialogItem::kCodeEdit] = "5x5-00000001-D";
        EXPECT_TRUE(fake::dialogCommand(DialogItem::kCancel));
    };
    send(Msg::kCommand, CMD_NEW_FROM_CODE);
    EXPECT_EQ(copiedCode(), before);
    // Had the typed text been played, the board would be 5 tiles wide.
    EXPECT_EQ(board.tilesWide, 20);
}

TEST_F(Codes, TheSameCodeGivesTheSameBoardWhateverCameBefore) {
    const std::string typed = code(11, 6, 0xC0DE);
    typeCode(typed);
    // A copy is needed, since the games that follow are played in the same global board.
    const Board first = board;
    send(Msg::kCommand, CMD_START_GAME);
    typeCode(typed);
    EXPECT_TRUE(samePuzzle(board, first));
}

TEST_F(Codes, CopyPuzzleCodePutsTheCodeOnTheClipboardAndIsGreyedForAGameOfAnOlderSave) {
    const std::string copied = copiedCode();
    PuzzleCode shown{};
    ASSERT_EQ(parseCode(std::wstring(copied.begin(), copied.end()).c_str(), shown), CodeError::None);
    EXPECT_EQ(shown, (PuzzleCode{20, 10, currentExtras().seed})) << "a clock-seeded game has its code too";
    EXPECT_TRUE(copyOffered());

    send(Msg::kCommand, CMD_SAVE);
    memfs::Bytes older = memfs::saveFile();
    // The save must be longer than the part kept, or the resize below would cut nothing off and
    // the test would pass a current save as an old one.
    ASSERT_GT(older.size(), kSavedGameBytes);
    // What an older version writes: the header and the record, nothing behind them.
    older.resize(kSavedGameBytes);
    memfs::putSaveFile(older);
    send(Msg::kCommand, CMD_LOAD);
    // Checked with an assert because a refused load would leave the earlier game, and its code, in
    // place and make the checks below meaningless.
    ASSERT_EQ(fake::state().title, "Torvix - loaded");
    EXPECT_FALSE(copyOffered());
    log().clear();
    EXPECT_EQ(copiedCode(), "");
    EXPECT_EQ(fake::events({"copyText"}), Strings{}) << "nothing reaches the clipboard";

    send(Msg::kCommand, CMD_UNDO);
    EXPECT_TRUE(copyOffered()) << "the game the load replaced comes back with its code";
}

TEST_F(Codes, TheCodeComesBackWithItsGameThroughSaveLoadRestartAndTakeBack) {
    const std::string saved = code(8, 5, 0xA11CE);
    const std::string later = code(12, 4, 0xB0B);
    typeCode(saved);
    app.clickCell(1, 1);
    send(Msg::kCommand, CMD_SAVE);
    // The second game replaces the first after the save, so the load has to bring back a code that
    // is no longer on the board.
    typeCode(later);
    // Each step, and the code of the game it leaves on the board.
    const std::pair<unsigned, std::string> steps[] = {
        {CMD_LOAD, saved}, {CMD_RESTART, saved}, {CMD_UNDO, saved},    {CMD_UNDO, saved},
        {CMD_UNDO, later}, {CMD_REDO, saved},    {CMD_START_GAME, ""}, {CMD_UNDO, saved},
    };
    // The steps run on one history, so their order matters. The first two undos stay within the
    // loaded 8 by 5 game; the third goes back past the load to the 12 by 4 game it replaced, and
    // redo loads again. An empty code stands for a new game whose seed can't be known beforehand,
    // so it is just required to differ.
    for (const auto& [command, want] : steps) {
        send(Msg::kCommand, command);
        SCOPED_TRACE("after command " + std::to_string(command));
        if (want.empty()) {
            EXPECT_NE(copiedCode(), saved);
            continue;
        }
        EXPECT_EQ(copiedCode(), want);
        EXPECT_EQ(board.tilesWide, want == saved ? 8 : 12);
    }
}

TEST_F(Codes, TheDailyPuzzleIsTheTwentyByTenPuzzleOfTheUtcDay) {
    // 2026-12-26 23:59:59 UTC, then a second later.
    fake::state().unixTime = 20813LL * 86400 + 86399;
    send(Msg::kCommand, CMD_DAILY);
    EXPECT_EQ(copiedCode(), code(kDailyWide, kDailyHigh, dailySeed(20813)));
    // Starting from 0 shows that the 20813 expected below was written by dailyDayOf.
    std::uint32_t day = 0;
    ASSERT_TRUE(dailyDayOf(currentExtras(), day));
    EXPECT_EQ(day, 20813u);
    const Board today = board;
    // One second more makes 20814 * 86400 exactly, the first second of the next day, so the seed
    // must change here. Going back a second must then give the first board again, whatever was
    // played between.
    fake::state().unixTime += 1;
    send(Msg::kCommand, CMD_DAILY);
    EXPECT_EQ(copiedCode(), code(kDailyWide, kDailyHigh, dailySeed(20814)));
    fake::state().unixTime -= 1;
    send(Msg::kCommand, CMD_DAILY);
    EXPECT_TRUE(samePuzzle(board, today));

    // The same puzzle from its code is no daily one.
    typeCode(code(kDailyWide, kDailyHigh, dailySeed(20813)));
    // Size and seed are those of the daily puzzle, so the answer must rest on how the game was
    // started, not on its code.
    EXPECT_FALSE(dailyDayOf(currentExtras(), day));
}

TEST_F(Codes, TheDailyPuzzleIsRefusedWhereTwentyByTenDoesNotFit) {
    // The 10 rows still fit exactly; the width alone, 15 against 20, causes the refusal.
    fake::state().work = {0, 0, 500, 400};  // holds 15 x 10
    send(Msg::kCommand, CMD_START_GAME);
    log().clear();
    const std::string before = copiedCode();
    send(Msg::kCommand, CMD_DAILY);
    EXPECT_EQ(
        fake::events({"showMessage"}),
        (Strings{"showMessage window This puzzle is 20 by 10 tiles, and this screen holds at most 15 by 10. "
                 "Turn on Large boards in the Options menu to play larger boards."}));
    EXPECT_EQ(copiedCode(), before);
}

TEST_F(Codes, AWonDailyPuzzleSaysSoInTheTitleAndAnyOtherWinDoesNot) {
    for (bool daily : {true, false}) {
        SCOPED_TRACE(daily ? "daily" : "from its code");
        if (daily)
            send(Msg::kCommand, CMD_DAILY);
        else
            typeCode(code(kDailyWide, kDailyHigh, dailySeed(0)));
        // The laid-out tiles replace the puzzle's own, but the game keeps its daily mark, which is
        // what the title goes by. One click then wins, hence "in 1 move".
        const BoardCell last = layOneClickFromWin();
        app.clickCell(last.column, last.row);
        ASSERT_TRUE(board.solved);
        const std::string title = fake::state().title;
        EXPECT_EQ(
            title.starts_with(daily ? "Torvix - daily puzzle solved in 1 move" : "Torvix - solved in 1 move"),
            true)
            << title;
    }
}

TEST(CommandLine, AsksForThePuzzleOfTheCodeAfterPuzzle) {
    struct Case {
        const wchar_t* line;
        bool asked;
        CodeError error;
    };
    // The switch must be a whole word, with either a slash or a dash and in any letter case; other
    // words before it are passed over. Quotes make one word of what they hold, so spaces inside
    // them spoil the code's shape. A switch with nothing after it still counts as asked, which
    // lets the shell say why no puzzle was played.
    const Case cases[] = {
        {L"", false, CodeError::None},
        {L"   ", false, CodeError::None},
        {L"20x10-7F3A21C9-8", false, CodeError::None},
        {L"/puzzlex 20x10-7F3A21C9-8", false, CodeError::None},
        {L"/puzzle 20x10-7F3A21C9-8", true, CodeError::None},
        {L"  -PUZZLE   20x10-7f3a21c9-8  ", true, CodeError::None},
        {L"/Puzzle \"20x10-7F3A21C9-8\"", true, CodeError::None},
        {L"/other 5 /puzzle 20x10-7F3A21C9-8", true, CodeError::None},
        {L"/puzzle", true, CodeError::Empty},
        {L"/puzzle 20x10-7F3A21C9-7", true, CodeError::Check},
        {L"/puzzle 20x10", true, CodeError::Shape},
        {L"/puzzle \"20x10 7F3A21C9 8\"", true, CodeError::Shape},
        // Past what is read of one word: never cut down to a code.
        {L"/puzzle \"20x10-7F3A21C9-8                                                          x\"", true,
         CodeError::Shape},
    };
    for (const Case& c : cases) {
        const StartRequest request = readCommandLine(c.line);
        EXPECT_EQ(request.puzzleAsked, c.asked) << narrow(c.line);
        EXPECT_EQ(request.error, c.error) << narrow(c.line);
        // The code is compared just where one was asked for and read without error; the other
        // cases promise nothing about it.
        if (c.asked && c.error == CodeError::None) {
            EXPECT_EQ(request.code, (PuzzleCode{20, 10, 0x7F3A21C9}));
        }
    }
    EXPECT_FALSE(readCommandLine(nullptr).puzzleAsked);
}

// Unlike Codes, no game is started in SetUp: the first new game uses up the start request, so each
// test must set the request before sending that command.
class StartUp : public ShellTest {};

TEST_F(StartUp, TheFirstGameIsTheCommandLinesPuzzleAndLaterNewGamesAreNot) {
    app.startRequest = readCommandLine(L"/puzzle 7x3-DEADBEEF-D");
    send(Msg::kCommand, CMD_START_GAME);
    EXPECT_EQ(currentExtras().seed, 0xDEADBEEFu);
    EXPECT_EQ(board.tilesWide, 7);
    app.reportStartRefusal();
    EXPECT_EQ(fake::events({"showMessage"}), Strings{});
    send(Msg::kCommand, CMD_START_GAME);
    EXPECT_EQ(board.tilesWide, 7) << "Game Settings' next game keeps the size";
    EXPECT_NE(currentExtras().seed, 0xDEADBEEFu);
}

TEST_F(StartUp, ACodeThatCannotBePlayedStartsANewGameAndSaysWhyOnceTheWindowShows) {
    struct Case {
        const wchar_t* line;
        std::string why;
    };
    // The last code asks for 100 columns where the screen holds 59. Its empty reason means that
    // the text after the common lead is not compared.
    const Case cases[] = {
        {L"/puzzle 7x3-DEADBEEF-0", narrow(codeErrorMessage(CodeError::Check))},
        {L"/puzzle", narrow(codeErrorMessage(CodeError::Empty))},
        {L"/puzzle 100x10-00000001-8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.line));
        // Resetting the fake drops the messages of the case before, so the counts below start from
        // zero.
        fake::reset();
        // A new game keeps the size of the board before it, so the size is put back to 20 by 10
        // for each case; a width of 20 afterwards shows that nothing of the refused code was used.
        board.tilesWide = 20;
        board.tilesHigh = 10;
        app.startRequest = readCommandLine(c.line);
        send(Msg::kCommand, CMD_START_GAME);
        EXPECT_EQ(board.tilesWide, 20);
        EXPECT_TRUE(currentExtras().seedKnown);
        EXPECT_EQ(fake::events({"showMessage"}), Strings{}) << "nothing before the window shows";
        app.reportStartRefusal();
        const Strings shown = fake::events({"showMessage"});
        ASSERT_EQ(shown.size(), 1u);
        const std::string lead =
            "showMessage window The puzzle code after /puzzle was not played: a new puzzle was started "
            "instead. ";
        EXPECT_EQ(shown[0].substr(0, lead.size()), lead);
        if (!c.why.empty()) {
            EXPECT_EQ(shown[0].substr(lead.size()), c.why);
        }
        // The first report used up the refusal, so a second call must add no message.
        app.reportStartRefusal();
        EXPECT_EQ(fake::events({"showMessage"}).size(), 1u) << "said once";
    }
}

}  // namespace
