// The About and Game Settings dialogs, run modally by the menu commands against the recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/win/fake_window_system.h"
#include "tests/win/shell_fixture.h"
#include "win/dialogs.h"
#include "win/torvix_app.h"

namespace {

using Strings = std::vector<std::string>;

// A 20 x 10 game on the fake's 1920 x 1040 work area, which holds 59 x 30 tiles.
class Dialogs : public ShellTest {
  protected:
    static constexpr int kLargestWide = 59;
    static constexpr int kLargestHigh = 30;

    void SetUp() override {
        ShellTest::SetUp();
        send(Msg::kCommand, CMD_START_GAME);
        playFiveMoves();
    }

    // Sets the count by hand, then lets the app refresh its counter text. Clearing the log has to
    // come last, so that the events of that refresh are dropped too.
    void playFiveMoves() {
        board.moveCount = 5;
        app.updateMoveCounter();
        log().clear();
    }

    // "&New...", with `player` acting while the dialog is open; the log holds what happened after it opened.
    void runSettings(std::function<void()> player) {
        // runModalDialog takes this callback out of the dialog state and runs it once, inside the
        // send below, so capturing the locals by reference holds. The log is cleared inside the
        // callback because the opening events are recorded before it runs.
        fake::dialog().whileOpen = [&] {
            log().clear();
            player();
        };
        EXPECT_EQ(send(Msg::kCommand, CMD_NEW), 0);
    }

    // Returns a reference, so a test types by assigning to it. That has to happen while the dialog
    // is open: opening replaces the dialog state and then writes the board's size into both
    // fields.
    static std::string& field(int edit) { return fake::dialog().editTexts[edit]; }

    // Gives events.size() when the event is absent, which is why callers test for presence with a
    // less-than against the size.
    static std::size_t indexOf(const Strings& events, const std::string& event) {
        return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
    }
};

TEST_F(Dialogs, ClampingKeepsASideBetweenThreeAndTheLargestAsUnsignedNumbers) {
    struct Case {
        std::uint32_t typed, largest, side;
    };
    // As a signed number 0x80000000 would be negative and give 3; compared unsigned it exceeds 59
    // and gives 59. In the last case the two limits meet, so 3 is the one possible answer.
    const Case cases[] = {{0, 59, 3},
                          {2, 59, 3},
                          {3, 59, 3},
                          {58, 59, 58},
                          {59, 59, 59},
                          {60, 59, 59},
                          {0x80000000u, 59, 59},
                          {0xFFFFFFFFu, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(clampBoardSide(c.typed, c.largest), c.side) << c.typed << " with largest " << c.largest;
}

TEST_F(Dialogs, NewOpensTheSettingsOnTheBoardSizeWithTheFocusOnTheFirstTabStop) {
    // Sent directly, because the callback of runSettings would clear the opening events compared
    // here.
    EXPECT_EQ(send(Msg::kCommand, CMD_NEW), 0);
    // The exact comparison also fixes the order: the app pointer is stored first, and each up-down
    // gets its range before its position. The fake's setUpDownPosition then writes the number into
    // the paired edit, which fills the fields checked next.
    EXPECT_EQ(fake::actions(), (Strings{"runModalDialog 132 app", "setUserData", "setUpDownRange 1000 3 59",
                                        "setUpDownPosition 1000 20", "setUpDownRange 1007 3 30",
                                        "setUpDownPosition 1007 10", "dialogOpened focus=first"}));
    EXPECT_EQ(field(DialogItem::kWidthEdit), "20");
    EXPECT_EQ(field(DialogItem::kHeightEdit), "10");
    EXPECT_EQ(fake::dialog().userData, &app);
}

TEST_F(Dialogs, SettingsOpenAtTheLargestSideWhenTheBoardNoLongerFits) {
    fake::state().work = {0, 0, 500, 400};  // holds 15 x 10
    // Now both sides are too large, 20 over 15 and 12 over 10, so the positions must show the
    // limits and not the board's size.
    board.tilesHigh = 12;
    EXPECT_EQ(send(Msg::kCommand, CMD_NEW), 0);
    EXPECT_EQ(fake::events({"setUpDownRange", "setUpDownPosition"}),
              (Strings{"setUpDownRange 1000 3 15", "setUpDownPosition 1000 15", "setUpDownRange 1007 3 10",
                       "setUpDownPosition 1007 10"}));
    EXPECT_EQ(board.tilesWide, 20) << "opening the dialog changes no size";
}

TEST_F(Dialogs, FieldThatLosesTheFocusShowsItsNumberClamped) {
    struct Case {
        const char* typed;
        int width, height;
    };
    // 4294967299 is 3 above 2 to the 32nd and 18446744073709551619 is 3 above 2 to the 64th: a
    // reader that wrapped would get 3, a valid side, and show it. 4294967296 would wrap to 0 and
    // be raised to 3.
    const Case cases[] = {{"", 3, 3},
                          {"0", 3, 3},
                          {"7", 7, 7},
                          // Spaces before the number are passed over.
                          {" 12", 12, 12},
                          {"   9", 9, 9},
                          {"500", kLargestWide, kLargestHigh},
                          {"4294967295", kLargestWide, kLargestHigh},
                          // Past 32 bits, and past 64: still the largest side, never a wrapped small one.
                          {"4294967296", kLargestWide, kLargestHigh},
                          {"4294967299", kLargestWide, kLargestHigh},
                          {"99999999999", kLargestWide, kLargestHigh},
                          {"18446744073709551619", kLargestWide, kLargestHigh},
                          // Longer than any text the dialog reads in one piece.
                          {"1000000000000000000000000000000000000003", kLargestWide, kLargestHigh}};
    for (const Case& c : cases) {
        for (bool width : {true, false}) {
            const int edit = width ? DialogItem::kWidthEdit : DialogItem::kHeightEdit;
            const int upDown = width ? DialogItem::kWidthUpDown : DialogItem::kHeightUpDown;
            const int shown = width ? c.width : c.height;
            runSettings([&] {
                field(edit) = c.typed;
                EXPECT_FALSE(fake::dialogCommand(edit, kEditLostFocus))
                    << "the system still gets the notification";
            });
            SCOPED_TRACE(std::string("typed \"") + c.typed + (width ? "\" as width" : "\" as height"));
            EXPECT_EQ(field(edit), std::to_string(shown));
            // The procedure's reads of the field don't show, because actions() leaves out queries
            // such as editText. The fake writes positions unclamped, so the number is the one the
            // dialog worked out.
            EXPECT_EQ(fake::actions(),
                      (Strings{"setUpDownPosition " + std::to_string(upDown) + " " + std::to_string(shown)}));
            EXPECT_EQ(board.tilesWide, 20);
            EXPECT_EQ(board.tilesHigh, 10);
        }
    }
}

TEST_F(Dialogs, OkStoresTheClampedSizeAndRunsTheNewGameBeforeTheDialogEnds) {
    struct Case {
        const char* width;
        const char* height;
        int wide, high;
    };
    // The fixture's 20 x 10 comes first, while it is still the board's size: unchanged, still a new game.
    const Case cases[] = {{"20", "10", 20, 10},
                          {"7", "10", 7, 10},
                          {"", "", 3, 3},
                          {"0", "500", 3, kLargestHigh},
                          {"4294967295", "4294967295", kLargestWide, kLargestHigh},
                          {"4294967296", "99999999999", kLargestWide, kLargestHigh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        // Needed again for each case, since the previous OK set the count back to 0 and left its
        // events in the log.
        playFiveMoves();
        runSettings([&] {
            field(DialogItem::kWidthEdit) = c.width;
            field(DialogItem::kHeightEdit) = c.height;
            // No field has sent a focus loss here, so OK has to read and clamp both texts itself.
            EXPECT_TRUE(fake::dialogCommand(DialogItem::kOk));
        });
        EXPECT_EQ(board.tilesWide, c.wide);
        EXPECT_EQ(board.tilesHigh, c.high);
        const Strings actions = fake::actions();
        const std::string made =
            "replaceBoardBitmap " + std::to_string(c.wide) + "x" + std::to_string(c.high);
        ASSERT_FALSE(actions.empty());
        // 273 is the command message, 0x0111. The fake hands it to the app within the call, so the
        // new game's events are logged before the procedure goes on to endDialog; first and last
        // place in the log show that order.
        EXPECT_EQ(actions.front(), "sendToOwner 273 32771");
        EXPECT_LT(indexOf(actions, made), actions.size()) << "no board of the chosen size was made";
        EXPECT_LT(indexOf(actions, "setMenuText 32772 Moves: 0"), actions.size());
        EXPECT_EQ(actions.back(), "endDialog 1");
        EXPECT_EQ(board.moveCount, 0u);
        EXPECT_EQ(board.endX, c.wide);
        EXPECT_EQ(board.endY, c.high);
    }
}

TEST_F(Dialogs, CancelAfterEditsChangesNothing) {
    auto before = std::make_unique<Board>(board);
    runSettings([&] {
        field(DialogItem::kWidthEdit) = "7";
        field(DialogItem::kHeightEdit) = "500";
        // The height alone sends a focus loss, so its field is clamped from 500 to 30, while the 7
        // typed as width leaves no trace in the log.
        EXPECT_FALSE(fake::dialogCommand(DialogItem::kHeightEdit, kEditLostFocus));
        EXPECT_TRUE(fake::dialogCommand(DialogItem::kCancel));
    });
    EXPECT_EQ(fake::actions(), (Strings{"setUpDownPosition 1007 30", "endDialog 2"}));
    EXPECT_TRUE(sameBoard(board, *before));
}

TEST_F(Dialogs, SettingsLeaveEveryOtherMessageToTheSystem) {
    const unsigned kEditChanged = 0x0300;
    struct Case {
        const char* what;
        bool opened;
        unsigned message;
        WParam wParam;
    };
    // Where a notification code is given, it sits in the high 16 bits of wParam above the control
    // id. The bare ids of the up-down and menu cases carry the code 0.
    const Case cases[] = {
        {"a focus loss before the dialog has its app", false, Msg::kCommand,
         static_cast<WParam>(kEditLostFocus) << 16 | DialogItem::kWidthEdit},
        {"a change of the width", true, Msg::kCommand,
         static_cast<WParam>(kEditChanged) << 16 | DialogItem::kWidthEdit},
        {"a command from an up-down", true, Msg::kCommand, DialogItem::kWidthUpDown},
        {"a command of the main menu", true, Msg::kCommand, CMD_START_GAME},
        {"a paint message", true, Msg::kPaint, 0},
    };
    for (const Case& c : cases) {
        if (c.opened) {
            runSettings([&] { EXPECT_FALSE(fake::toDialog(c.message, c.wParam)) << c.what; });
        } else {
            // Opening through the menu would send the init message and store the app, so this case
            // calls the procedure by hand on a fresh state. The state is replaced first, since
            // doing so after setting the procedure would wipe it.
            fake::dialog() = fake::DialogState{};
            fake::dialog().procedure = gameSettingsDialogProcedure;
            log().clear();
            EXPECT_FALSE(fake::toDialog(c.message, c.wParam)) << c.what;
        }
        EXPECT_EQ(fake::actions(), Strings{}) << c.what;
    }
    EXPECT_EQ(board.tilesWide, 20);
}

TEST_F(Dialogs, AboutEndsWithOkOrCancelAndLeavesTheRestToTheSystem) {
    struct Case {
        unsigned message;
        WParam wParam;
        bool answer;
        Strings actions;
    };
    const Case cases[] = {
        {Msg::kCommand, DialogItem::kOk, true, {"endDialog 1"}},
        {Msg::kCommand, DialogItem::kCancel, true, {"endDialog 2"}},
        {Msg::kCommand, 3, false, {}},
        {Msg::kCommand, CMD_ABOUT, false, {}},
        {Msg::kPaint, 0, false, {}},
    };
    for (const Case& c : cases) {
        // Set anew in each round because opening the dialog moves the callback out. runSettings
        // would not do: it opens the other dialog and clears the opening events checked here.
        fake::dialog().whileOpen = [&] {
            EXPECT_EQ(fake::actions(), (Strings{"runModalDialog 103 none", "dialogOpened focus=first"}));
            log().clear();
            EXPECT_EQ(fake::toDialog(c.message, c.wParam), c.answer) << c.message << " " << c.wParam;
        };
        EXPECT_EQ(send(Msg::kCommand, CMD_ABOUT), 0);
        EXPECT_EQ(fake::actions(), c.actions) << c.message << " " << c.wParam;
        log().clear();
    }
}

}  // namespace
