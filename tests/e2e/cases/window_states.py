"""Window states a player reaches: minimised mid-celebration, closed mid-drag, maximised, a menu bar that wraps."""

import struct
import time
import zlib

from harness import codes
from harness.case import GameTestCase, open_session, solve
from harness.wine import wait_until

SW_MAXIMIZE = 3
SW_MINIMIZE = 6
SW_RESTORE = 9
CMD_EXIT = 105
CMD_INTEGER_SCALING = 32778


def players_file(**entries):
    """A player's file as the game writes one: head with magic, version 1, length and CRC, then the entries."""
    body = b"".join(tag.encode() + struct.pack("<I", len(value)) + value for tag, value in entries.items())
    return b"TRVP" + struct.pack("<HII", 1, 14 + len(body), zlib.crc32(body)) + body


def holds(what, probe, seconds, interval=0.05):
    """Fails as soon as probe() is false, or passes once it has stayed true for the whole period."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            raise AssertionError(f"{what} stopped holding")
        time.sleep(interval)


class MinimiseTest(GameTestCase):
    """A minimised window draws nothing, keeps its game going, and shows it again on restore."""

    def show(self, command, until):
        self.session.driver.ask(f"show {command}")
        return wait_until(f"the window after ShowWindow({command})",
                          lambda: self.session.check_running() or ((w := self.session.window()) and until(w) and w), 5)

    def test_minimised_while_tiles_spin_then_restored_shows_the_glowing_board_and_exits_with_0(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        _, _, board, solved, _ = self.win_game(session)
        self.wait_spin(session, board.rect, solved)
        self.show(SW_MINIMIZE, lambda w: w["iconic"])
        # A hundred spin ticks a second reach the minimised window meanwhile.
        holds("the game running while minimised", lambda: session.game.poll() is None, 2)
        self.show(SW_RESTORE, lambda w: not w["iconic"])
        # The glow is drawn again over the tiles that go on spinning.
        self.wait_spin(session, board.rect, solved, "restored")
        session.close_window()
        self.assertExitsCleanly()

    def test_minimised_restored_maximised_and_restored_then_closed_exits_with_0(self):
        session = self.start_game()
        self.show(SW_MINIMIZE, lambda w: w["iconic"])
        self.show(SW_RESTORE, lambda w: not w["iconic"])
        self.show(SW_MAXIMIZE, lambda w: w["zoomed"])
        self.show(SW_RESTORE, lambda w: not w["zoomed"])
        _, _, board = session.read_board(20, 10, "restored")
        self.assertConsistent(board)
        session.close_window()
        self.assertExitsCleanly()


class DragCloseTest(GameTestCase):
    """Closing the window while its caption is held ends the process, although the drag swallows the quit."""

    def hold_caption(self):
        session = self.start_game()
        window = session.window()["window"]
        self.addCleanup(session.input, "mouseup", 1)
        # The caption is the frame's top strip, above the menu bar.
        session.input("mousemove", str((window[0] + window[2]) // 2), str(window[1] + 12), "mousedown", "1")
        wait_until("the system's move loop on the held caption", lambda: session.window()["movesize"], 5)
        return session

    def test_alt_f4_while_the_caption_is_held_ends_the_process_with_code_0(self):
        session = self.hold_caption()
        session.input("key", "alt+F4")
        self.assertExitsCleanly(timeout=2)

    def test_exit_command_while_the_caption_is_held_ends_the_process_with_code_0(self):
        self.hold_caption().command(CMD_EXIT)
        self.assertExitsCleanly(timeout=2)


class MaximiseTest(GameTestCase):
    """A maximised window stays maximised; the board is laid out inside it."""

    def test_integer_scaling_toggled_twice_keeps_the_window_maximised_with_the_board_centred(self):
        session = self.start_game()
        restored = session.window()
        session.driver.ask(f"show {SW_MAXIMIZE}")
        maximised = wait_until("the window maximised", lambda: (w := session.window()) and w["zoomed"] and w, 5)
        # A maximised window's frame edges lie just past the work area, so its client spans the work area's width.
        work, client = maximised["work"], maximised["client"]
        self.assertEqual((client[0], client[2]), (work[0], work[2]))
        session.command(CMD_INTEGER_SCALING)
        session.read_board(20, 10, "off", until=lambda b: b.tile_px * 20 == client[2] - client[0])
        session.command(CMD_INTEGER_SCALING)
        # 1600 x 1162: two whole multiples of 640 x 320 across, centred both ways.
        _, _, board = session.read_board(20, 10, "on-again", until=lambda b: b.tile_px == 64)
        self.assertBoardAt(board, client, ((1600 - 1280) // 2, (client[3] - client[1] - 640) // 2), (1280, 640))
        after = session.window()
        self.assertTrue(after["zoomed"], "the window is no longer maximised")
        self.assertEqual(after["window"], maximised["window"], "the maximised window moved")

        session.driver.ask(f"show {SW_RESTORE}")
        back = wait_until("the window restored", lambda: (w := session.window()) and not w["zoomed"] and w, 5)
        self.assertEqual(back["window"], restored["window"])
        session.read_board(20, 10, "restored", until=lambda b: b.tile_px == 64)


class MenuWrapTest(GameTestCase):
    """A move counter too wide for one menu line does not cut the board off."""

    def test_the_hundredth_click_on_a_tiny_screen_keeps_every_tile_on_screen(self):
        # 200 x 150 holds a 6 x 3 board at 32 px; "Moves: 100" no longer fits the menu bar's one line. The timer
        # beside the counter would wrap the bar from the start, so the player has hidden it.
        self.session = session = open_session(self, self.id().split(".", 1)[-1], screen=(200, 150))
        (session.documents() / "Torvix.player").write_bytes(players_file(TIMR=b"\x00"))
        session.launch("/puzzle", codes.WRAP_6X3)
        session.wait_window()
        info, _, before = session.read_board(6, 3, "before")
        turns = solve(before)
        self.assertIsNotNone(turns, "no orientation of the tiles shown joins them all")
        # A tile already in place while others are not: the code's board is solved in none of its four looks, so
        # every click counts. A hundred turns bring it back.
        target = min(turns, key=lambda at: turns[at] != 0)
        self.assertEqual(turns[target], 0, "the code's board has no tile in place")
        bar = info["menubar"][3] - info["menubar"][1]
        session.input("mousemove", *map(str, before.cell_centre(*target)), "click", "--repeat", "100",
                "--delay", "20", "1")
        wait_until("the menu bar to wrap", lambda: (w := session.window())
                   and w["menubar"][3] - w["menubar"][1] > bar and w, 15)
        # The click that wraps the bar gives the client its height back before the next message, but the driver
        # reads the window from outside and can look in between.
        kept = wait_until("the client area kept at 192 x 96", lambda: (w := session.window()) and (
            w["client"][2] - w["client"][0], w["client"][3] - w["client"][1]) == (192, 96) and w, 5)
        client = kept["client"]
        self.assertGreater(kept["menubar"][3] - kept["menubar"][1], bar, "the menu bar unwrapped again")
        screen = (0, 0, 200, 150)
        self.assertTrue(client[1] >= screen[1] and client[3] <= screen[3], f"client {client} runs off the screen")
        # The hundred clicks queue up faster than a loaded machine may handle them; the last one brings the tile
        # back to where it started.
        _, _, after = session.read_board(6, 3, "after", timeout=30, until=lambda b: b.cells[target].links ==
                                         before.cells[target].links)
        self.assertConsistent(after)
