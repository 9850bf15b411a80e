"""The time played, par and the records: a small board won with real clicks, and the records and options kept
across a restart of the program."""

import re
import struct

from cases.dialogs import (HEIGHT_EDIT, SETTINGS, WIDTH_EDIT, assert_centred_on_window, find_dialog, keys, open_dialog,
                           wait_closed)
from cases.save import SAVED_GAME_BYTES, STRIDE, TILES_AT
from harness.case import GameTestCase
from harness.screen import bar_texts, turned_clockwise
from harness.wine import wait_until

CMD_SAVE, CMD_SHOW_TIMER, CMD_STATISTICS = 32775, 32790, 32792
STATISTICS = "Statistics"
RECORDS_TEXT = 1010
CLOSE = 1
SOLVED = re.compile(r"Torvix - solved in (\d+) moves? \(par (\d+)\), (\d+):(\d\d), new best")


def sections(block):
    """The tagged sections of an extension block behind its 18-byte head, as {tag: body}."""
    found, at = {}, 18
    while at + 8 <= len(block):
        tag, length = block[at : at + 4].decode("latin-1"), struct.unpack_from("<I", block, at + 4)[0]
        found[tag] = block[at + 8 : at + 8 + length]
        at += 8 + length
    return found


def saved_solution(data):
    """The quarter turns clockwise that take each tile of the saved game to the generator's solution, read from
    the record's tiles and the extras block's SOLN section."""
    wide, high = data[16 + 4], data[16 + 5]
    block_at = SAVED_GAME_BYTES
    extras_at = block_at + struct.unpack_from("<I", data, block_at + 6)[0]
    extras = data[extras_at : extras_at + struct.unpack_from("<I", data, extras_at + 6)[0]]
    assert extras[:4] == b"TRVG", "no extras block behind the extension block"
    solution = sections(extras)["SOLN"]
    turns = {}
    for x in range(wide):
        for y in range(high):
            turns[(x, y)] = clockwise_turns(data[TILES_AT + x * STRIDE + y] & 0xF, solution[x * high + y])
    return wide, high, turns


def clockwise_turns(links, want):
    for k in range(4):
        if links == want:
            return k
        links = turned_clockwise(links)
    raise AssertionError(f"the solution's tile {want:#x} is no turn of {links:#x}")


class StatisticsTest(GameTestCase):
    """A 3 x 3 game from Game Settings, won with real clicks: the timer, par, the records and the options."""

    def bar(self):
        return bar_texts(self.session.screenshot().crop(self.session.window()["menubar"]))

    def timer_reads(self, text, moves):
        """Whether the item left of the move counter reads text."""
        pieces = self.bar()
        counter = self.session.reference_text(f"Moves: {moves}")
        if counter not in pieces:
            return False
        at = pieces.index(counter)
        return at > 0 and pieces[at - 1] == self.session.reference_text(text)

    def wait_timer(self, text, moves, timeout=10):
        wait_until(f"the timer to read {text!r}", lambda: self.timer_reads(text, moves), timeout)

    def new_small_game(self, session):
        """A 3 x 3 game through Game Settings, saved at once; returns its board on screen and the turns from the
        save that take it to the generator's solution."""
        dialog = open_dialog(session, ("alt+g", "n"), SETTINGS)
        for control in (WIDTH_EDIT, HEIGHT_EDIT):
            session.driver.ask(f"setitem {dialog['hwnd']} {control} 3")
        keys(session, "Return")
        wait_closed(session, SETTINGS)
        _, _, board = session.read_board(3, 3, "small")
        session.command(CMD_SAVE)
        session.wait_title("Torvix - saved")
        data = wait_until("the saved game", lambda: (d := session.save_file()) and len(d) > SAVED_GAME_BYTES and d, 10)
        wide, high, turns = saved_solution(data)
        self.assertEqual((wide, high), (3, 3))
        return board, turns

    def statistics_text(self, session):
        session.command(CMD_STATISTICS)
        dialog = wait_until("the Statistics dialog", lambda: find_dialog(session, STATISTICS), 10)
        wait_until("Statistics to take the focus", lambda: session.driver.ask("focus")["active"] == dialog["hwnd"], 10)
        # Under load Wine can report the dialog active a moment before its focus is set.
        wait_until("the keyboard focus on Close", lambda: session.driver.ask("focus")["focus_id"] == CLOSE, 10)
        assert_centred_on_window(self, session, STATISTICS)
        session.settled(find_dialog(session, STATISTICS)["window"], "statistics")
        text = session.driver.ask(f"getitem {dialog['hwnd']} {RECORDS_TEXT}")["text"]
        keys(session, "Escape")
        wait_closed(session, STATISTICS)
        return text

    def test_a_won_game_shows_time_and_par_and_its_records_and_the_options_outlast_a_restart(self):
        session = self.start_game()
        board, turns = self.new_small_game(session)
        # A scramble may leave the puzzle solved; another game then.
        for _ in range(5):
            if any(turns.values()):
                break
            board, turns = self.new_small_game(session)
        par = sum(min(k, 4 - k) for k in turns.values())
        self.assertGreater(par, 0, "five scrambles in a row left the puzzle solved")
        self.wait_timer("0:00", 0)

        # The shorter way round for every tile: a right click for three turns clockwise.
        clicks = [(at, 3) for at, k in turns.items() if k == 3]
        clicks += [(at, 1) for at, k in turns.items() if k in (1, 2) for _ in range(k)]
        (first, button), rest = clicks[0], clicks[1:]
        session.click(*board.cell_centre(*first), button=button)
        session.wait_menu_text("Moves: 1")
        # The clock runs from the first move, and the bar follows it.
        self.wait_timer("0:02", 1)
        for at, button in rest:
            session.click(*board.cell_centre(*at), button=button)
        title = wait_until("the win's title", lambda: SOLVED.fullmatch(session.window()["title"]), 10)
        moves, shown_par, minutes, seconds = map(int, title.groups())
        self.assertEqual(shown_par, par)
        # Another solution than the generator's can come first, and ends the clicks that count.
        self.assertLessEqual(moves, par)
        self.assertGreaterEqual(minutes * 60 + seconds, 2)
        session.wait_menu_text(f"Moves: {moves}")

        text = self.statistics_text(session)
        self.assertIn("3 \u00d7 3 tiles", text)
        self.assertIn("Played 1, won 1; streak 1, longest 1", text)
        self.assertIn(f"Fewest moves {moves}", text)

        # The timer's item leaves the bar, and stays away after a restart with the records.
        with_timer = len(self.bar())
        session.command(CMD_SHOW_TIMER)
        wait_until("the timer's item to leave the bar", lambda: len(self.bar()) == with_timer - 1, 10)
        session.close_window()
        self.assertExitsCleanly()
        self.assertTrue((session.documents() / "Torvix.player").is_file())
        session.launch()
        session.wait_window()
        session.read_board(3, 3, "second start")
        session.wait_menu_text("Moves: 0")
        self.assertEqual(len(self.bar()), with_timer - 1, "the timer's item came back")
        self.assertEqual(self.statistics_text(session), text)
