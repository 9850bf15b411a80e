"""The Game Settings and About dialogs, opened from the menu and worked with real keys and clicks."""

from harness import codes
from harness.case import GameTestCase
from harness.wine import wait_until

SETTINGS, ABOUT = "Game Settings", "About Torvix"
OK = 1
CMD_NEW, CMD_SAVE = 32774, 32775
WIDTH_EDIT, WIDTH_ARROWS, HEIGHT_EDIT, HEIGHT_ARROWS = 1005, 1000, 1006, 1007


def keys(session, *names, repeat=1):
    """Real key presses, as a player's keyboard would send them."""
    session.input("key", "--delay", 20, "--repeat", repeat, *names)


def type_text(session, text):
    session.input("type", "--delay", 20, text)


def find_dialog(session, title):
    info = session.driver.ask(f"dialog {title}")
    return info if info["found"] else None


def open_dialog(session, menu_keys, title):
    """Opens a dialog through its menu's mnemonics and waits until it is active and has the keyboard focus."""
    keys(session, *menu_keys)
    dialog = wait_until(f"the dialog {title!r}", lambda: find_dialog(session, title), 10)
    wait_until(f"{title!r} to take the focus", lambda: session.driver.ask("focus")["active"] == dialog["hwnd"], 10)
    # Found while it was being made, the dialog may not have been in its place yet.
    return find_dialog(session, title)


def wait_closed(session, title):
    wait_until(f"the dialog {title!r} to close", lambda: find_dialog(session, title) is None, 10)


def assert_centred_on_window(test, session, title):
    """The open dialog's centre is the game window's, as far as whole pixels allow."""
    window, dialog = session.window()["window"], find_dialog(session, title)["window"]
    for axis in (0, 1):
        # Twice the distance between the centres: an odd leftover is halved with truncation, so at most 1.
        twice = dialog[axis] + dialog[axis + 2] - window[axis] - window[axis + 2]
        test.assertLessEqual(abs(twice), 1, f"the dialog at {dialog} is not centred on the window at {window}")


def field(session, dialog, control):
    return session.driver.ask(f"getitem {dialog['hwnd']} {control}")["text"]


def wait_field(session, dialog, control, text):
    wait_until(f"control {control} to show {text!r}", lambda: field(session, dialog, control) == text, 10)


def control_rect(session, dialog, control):
    return next(c["rect"] for c in session.driver.ask(f"controls {dialog['hwnd']}")["controls"] if c["id"] == control)


def largest_board(info):
    """The board sides that fit the window's monitor at 32 px a tile beside the window's frame."""
    work, window, client = info["work"], info["window"], info["client"]
    frame_w = window[2] - window[0] - (client[2] - client[0])
    frame_h = window[3] - window[1] - (client[3] - client[1])
    return tuple(min(127, max(3, (span - frame) // 32))
                 for span, frame in ((work[2] - work[0], frame_w), (work[3] - work[1], frame_h)))


def links(board):
    return {at: cell.links for at, cell in board.cells.items()}


def play_one_move(case, session):
    """Turns a tile of the 20 x 10 board with a real click; returns the board as it was before."""
    _, _, before = session.read_board(20, 10, "before")
    case.turn_a_tile(session, before)
    session.wait_menu_text("Moves: 1")
    return before


class SettingsDialogTest(GameTestCase):
    """"&New..." opens Game Settings on the board's size; OK starts a game of the size in its fields."""

    def open_settings(self):
        return open_dialog(self.session, ("alt+g", "n"), SETTINGS)

    def test_opens_on_the_board_size_with_the_focus_on_ok_and_enter_starts_a_new_game_of_that_size(self):
        session = self.start_game()
        before = play_one_move(self, session)
        dialog = self.open_settings()
        self.assertEqual((field(session, dialog, WIDTH_EDIT), field(session, dialog, HEIGHT_EDIT)), ("20", "10"))
        self.assertEqual(session.driver.ask("focus")["focus_id"], OK, "the keyboard focus is not on OK")
        assert_centred_on_window(self, session, SETTINGS)
        session.settled(dialog["window"], "settings")

        keys(session, "Return")
        wait_closed(session, SETTINGS)
        session.wait_menu_text("Moves: 0")
        _, _, after = session.read_board(20, 10, "new-game", until=lambda b: links(b) != links(before))
        self.assertConsistent(after)

    def test_a_width_typed_and_entered_starts_a_game_that_wide_in_a_refitted_window(self):
        session = self.start_game()
        old = session.window()
        self.open_settings()
        # OK, Cancel, then the width; tabbing into an edit selects its text, so typing replaces it.
        keys(session, "Tab", repeat=2)
        type_text(session, "7")
        keys(session, "Return")
        wait_closed(session, SETTINGS)
        info, _, board = session.read_board(7, 10, "seven-wide")
        client = info["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (7 * board.tile_px, 10 * board.tile_px))
        self.assertLess(info["window"][2] - info["window"][0], old["window"][2] - old["window"][0])
        self.assertCentredOn(info["window"], info["work"])
        self.assertConsistent(board)


class SettingsLimitsTest(GameTestCase):
    """The fields of Game Settings never hold a side the monitor cannot show, and Esc changes nothing."""

    def test_a_height_above_the_maximum_shows_the_maximum_once_tab_leaves_the_field(self):
        session = self.start_game()
        most_high = largest_board(session.window())[1]
        dialog = open_dialog(session, ("alt+g", "n"), SETTINGS)
        keys(session, "Tab", repeat=3)
        type_text(session, "500")
        wait_field(session, dialog, HEIGHT_EDIT, "500")
        keys(session, "Tab")
        wait_field(session, dialog, HEIGHT_EDIT, str(most_high))
        self.assertEqual(field(session, dialog, WIDTH_EDIT), "20")
        keys(session, "Escape")
        wait_closed(session, SETTINGS)

    def test_a_width_too_large_for_32_bits_shows_the_maximum_once_tab_leaves_the_field(self):
        session = self.start_game()
        most_wide = largest_board(session.window())[0]
        dialog = open_dialog(session, ("alt+g", "n"), SETTINGS)
        keys(session, "Tab", repeat=2)
        type_text(session, "99999999999")
        wait_field(session, dialog, WIDTH_EDIT, "99999999999")
        keys(session, "Tab")
        wait_field(session, dialog, WIDTH_EDIT, str(most_wide))
        keys(session, "Escape")
        wait_closed(session, SETTINGS)

    def test_the_arrows_stop_at_3_and_at_the_maximum(self):
        # A small monitor keeps the way from 3 to the maximum short: it holds 18 x 11 tiles; the board is 18 x 10.
        session = self.start_game(screen=(600, 420))
        most_wide, most_high = largest_board(session.window())
        dialog = open_dialog(session, ("alt+g", "n"), SETTINGS)
        self.assertEqual(field(session, dialog, WIDTH_EDIT), str(most_wide))

        # The arrow keys in the width field, past each end.
        keys(session, "Tab", repeat=2)
        keys(session, "Down", repeat=most_wide)
        wait_field(session, dialog, WIDTH_EDIT, "3")
        keys(session, "Up", repeat=most_wide)
        wait_field(session, dialog, WIDTH_EDIT, str(most_wide))

        # Clicks on the height's arrow buttons, past each end.
        left, top, right, bottom = control_rect(session, dialog, HEIGHT_ARROWS)
        middle, quarter = (left + right) // 2, (bottom - top) // 4
        up, down = (middle, top + quarter), (middle, bottom - quarter)
        for _ in range(most_high):
            session.click(*down)
        wait_field(session, dialog, HEIGHT_EDIT, "3")
        for _ in range(most_high):
            session.click(*up)
        wait_field(session, dialog, HEIGHT_EDIT, str(most_high))
        session.settled(dialog["window"], "arrows-at-the-maximum")
        keys(session, "Escape")
        wait_closed(session, SETTINGS)

    def test_escape_closes_without_any_change(self):
        session = self.start_game()
        before = play_one_move(self, session)
        info, _, played = session.read_board(20, 10, "played", until=lambda b: links(b) != links(before))

        dialog = open_dialog(session, ("alt+g", "n"), SETTINGS)
        keys(session, "Tab", repeat=2)
        type_text(session, "7")
        wait_field(session, dialog, WIDTH_EDIT, "7")
        keys(session, "Escape")
        wait_closed(session, SETTINGS)

        after_info, _, after = session.read_board(20, 10, "after")
        self.assertEqual(links(after), links(played))
        self.assertEqual(after_info["window"], info["window"])
        session.wait_menu_text("Moves: 1")


class AboutDialogTest(GameTestCase):
    """"&About..." shows the program's name and version and closes with Enter."""

    def test_shows_torvix_1_3_1_and_closes_with_enter(self):
        session = self.start_game()
        dialog = open_dialog(session, ("alt+h", "a"), ABOUT)
        controls = session.driver.ask(f"controls {dialog['hwnd']}")["controls"]
        self.assertEqual([c["text"] for c in controls if c["class"] == "Static"][1], "Torvix 1.3.1")
        self.assertEqual(session.driver.ask("focus")["focus_id"], OK, "the keyboard focus is not on OK")
        assert_centred_on_window(self, session, ABOUT)
        session.settled(dialog["window"], "about")
        keys(session, "Return")
        wait_closed(session, ABOUT)
        self.assertEqual(session.window()["title"], "Torvix")
        session.wait_menu_text("Moves: 0")


class SettingsStressTest(GameTestCase):
    """Game Settings opened and cancelled again and again between real clicks never hangs the game."""

    def test_opening_and_cancelling_settings_300_times_between_clicks(self):
        # A small screen draws small frames, which keeps the 300 rounds short.
        session = self.start_game(screen=(600, 420), code=codes.STRESS_18X10)
        columns, rows = (min(n, most) for n, most in zip(largest_board(session.window()), (20, 10)))
        _, _, before = session.read_board(columns, rows, "before")
        # A corner tile has at most two links, so every turn shows; left and right clicks by turns keep it to two
        # pictures, and the code's board is solved in neither.
        x, y = before.cell_centre(0, 0)

        def title():
            return session.window()["title"]

        def cycle(number):
            # A click clears the title's " - saved" first thing, which tells when it has reached the game.
            session.command(CMD_SAVE)
            wait_until(f"the game to be saved (cycle {number})", lambda: title() == "Torvix - saved", 10, 0.002)
            # --delay 0 spares the 100 ms xdotool waits after a click.
            session.input("mousemove", x, y, "click", "--delay", 0, 1 if number % 2 == 0 else 3)
            wait_until(f"the click to reach the game (cycle {number})", lambda: title() == "Torvix", 10, 0.001)
            # Opened while the click is still being drawn, as a quick player does; a command posted any earlier
            # would overtake the queued click, which the disabled game window would then drop.
            session.command(CMD_NEW)
            dialog = wait_until(f"Game Settings to open (cycle {number})", lambda: find_dialog(session, SETTINGS),
                                10, 0.002)
            # An Esc that came before the dialog had the focus would go to the disabled game window.
            wait_until(f"Game Settings to take the focus (cycle {number})",
                       lambda: session.driver.ask("focus")["active"] == dialog["hwnd"], 10, 0.002)
            # --delay 0 spares the 12 ms xdotool waits between a key's press and release.
            session.input("key", "--delay", 0, "Escape")
            wait_until(f"Game Settings to close (cycle {number})", lambda: not find_dialog(session, SETTINGS), 10,
                       0.002)

        for number in range(300):
            try:
                cycle(number)
            except AssertionError:
                if not session.driver.ask("answers")["answers"]:
                    self.fail(f"the game stopped answering in cycle {number}")
                raise
            if number == 0:
                _, _, turned = session.read_board(columns, rows, "turned", until=lambda b: links(b) != links(before))
                self.assertFalse(all(cell.powered for cell in turned.cells.values()), "one turn of the corner solved it")
        session.wait_menu_text("Moves: 300")
        session.close_window()
        self.assertExitsCleanly()
