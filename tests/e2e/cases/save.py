"""The save file: the settings header written at every start, Save and Load, and a Documents folder that
cannot be written."""

import struct

from cases.dialogs import keys
from cases.lock import MIDDLE_BUTTON, locked_cells
from harness.case import GameTestCase, open_session
from harness.screen import LINK_E, LINK_N, LINK_S, LINK_W, turned_clockwise
from harness.wine import wait_until

CMD_SAVE, CMD_LOAD, CMD_SOUND, CMD_INTEGER_SCALING = 32775, 32776, 32777, 32778
STRIDE = 127
CELLS = STRIDE * STRIDE
RECORD_AT = 16
TILES_AT, SCRATCH_AT, STACK_AT = 24, 24 + CELLS, 24 + 2 * CELLS
SAVED_GAME_BYTES = 64540
POWERED = 0x10
FIRST_START_HEADER = bytes.fromhex("54 52 56 58 01 00 7F 7F 01 14 0A 00 00 00 00 01")


def header(sound=1, wide=20, high=10, tile_px=0, scaling=1):
    return b"TRVX" + struct.pack("<HBBBBBiB", 1, 127, 127, sound, wide, high, tile_px, scaling)


def saved_game(tiles, wide, high, source, moves=0, **options):
    """A whole saved game: the header, then a record whose tiles and scratch grids both hold tiles[(x, y)]."""
    grid = bytearray(CELLS)
    for (x, y), value in tiles.items():
        grid[x * STRIDE + y] = value
    record = struct.pack("<IBBBB", moves, wide, high, *source) + bytes(grid) * 2 + bytes(2 * CELLS)
    return header(wide=wide, high=high, **options) + record


def comb(wide, high):
    """A spanning tree: a spine along row 1 and every column a line from top to bottom."""
    links = {}
    for x in range(wide):
        for y in range(high):
            v = (LINK_N if y > 0 else 0) | (LINK_S if y < high - 1 else 0)
            if y == 1:
                v |= (LINK_W if x > 0 else 0) | (LINK_E if x < wide - 1 else 0)
            links[(x, y)] = v
    return links


class SaveFileTest(GameTestCase):
    """The file the game keeps in Documents, read back byte by byte and compared with the screen."""

    def wait_file(self, what, accept, timeout=10):
        return wait_until(what, lambda: (data := self.session.save_file()) is not None and accept(data) and data,
                          timeout)

    def test_first_start_writes_the_settings_in_force(self):
        session = self.start_game()
        data = self.wait_file("the 16-byte settings file", lambda d: len(d) == 16)
        self.assertEqual(data, FIRST_START_HEADER)
        self.assertEqual(sorted(p.name for p in session.documents().iterdir()), ["Torvix.sav"])

    def test_a_damaged_players_file_is_moved_aside_and_the_save_file_is_left_alone(self):
        self.session = session = open_session(self, self.id().split(".", 1)[-1])
        documents = session.documents()
        damaged = b"TRVP" + bytes(30)
        (documents / "Torvix.player").write_bytes(damaged)
        (documents / "Torvix.player.bad").write_bytes(b"an older one")
        session.launch()
        session.wait_window()
        wait_until("the damaged file moved aside",
                   lambda: not (documents / "Torvix.player").exists()
                   and (documents / "Torvix.player.bad").read_bytes() == damaged, 10)
        self.assertEqual(self.wait_file("the settings file", lambda d: len(d) == 16), FIRST_START_HEADER)
        self.assertEqual(sorted(p.name for p in documents.iterdir()), ["Torvix.player.bad", "Torvix.sav"])

    def test_save_writes_the_board_on_screen(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        _, board = self.turn_a_tile(session, before, "clicked")
        session.wait_menu_text("Moves: 1")
        session.command(CMD_SAVE)
        session.wait_title("Torvix - saved")
        data = self.wait_file("a saved game and its block", lambda d: len(d) > SAVED_GAME_BYTES)
        self.assertEqual(data[:16], FIRST_START_HEADER)
        moves, wide, high, source_x, source_y = struct.unpack_from("<IBBBB", data, RECORD_AT)
        self.assertEqual((moves, wide, high), (1, 20, 10))
        self.assertEqual(board.sources(), [(source_x, source_y)])
        for (x, y), cell in board.cells.items():
            stored = data[TILES_AT + x * STRIDE + y]
            self.assertEqual(stored & 0xF, cell.links, f"links of {(x, y)}")
            self.assertEqual(bool(stored & POWERED), cell.powered, f"power of {(x, y)}")

    def test_locks_and_the_moves_saved_come_back_after_a_restart(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        # Tiles whose turn shows (four links look the same after it), none of them the source.
        turnable = [at for at, cell in before.cells.items() if cell.links != 0xF and at not in before.sources()]
        locked, first, last = turnable[0], turnable[1], turnable[-1]
        session.click(*before.cell_centre(*locked), button=MIDDLE_BUTTON)
        wait_until("the locked look", lambda: locked_cells(session, before) == {locked}, 10)
        session.click(*before.cell_centre(*first))
        session.wait_menu_text("Moves: 1")
        session.click(*before.cell_centre(*last))
        session.wait_menu_text("Moves: 2")
        want = {at: turned_clockwise(before.cells[at].links) for at in (first, last)}
        _, _, played = session.read_board(20, 10, "played", until=lambda b: all(
            b.cells[at].links == links for at, links in want.items()))
        session.command(CMD_SAVE)
        session.wait_title("Torvix - saved")
        self.wait_file("a saved game and its block", lambda d: len(d) > SAVED_GAME_BYTES)

        session.close_window()
        self.assertExitsCleanly()
        session.launch()
        session.wait_window()
        session.read_board(20, 10, "second start")
        session.command(CMD_LOAD)
        session.wait_title("Torvix - loaded")
        session.wait_menu_text("Moves: 2")
        _, _, loaded = session.read_board(20, 10, "loaded", until=lambda b: all(
            b.cells[at].links == cell.links for at, cell in played.cells.items()))
        wait_until("the saved lock's look", lambda: locked_cells(session, loaded) == {locked}, 10)

        # The history came with the game: Ctrl+Z turns the last saved move back, and the lock stays.
        keys(session, "ctrl+z")
        session.wait_menu_text("Moves: 1")
        session.read_board(20, 10, "undone", until=lambda b: b.cells[last].links == before.cells[last].links and (
            b.cells[first].links == want[first]))
        self.assertEqual(locked_cells(session, loaded), {locked})

    def test_a_game_one_turn_from_solved_loads_and_one_click_wins(self):
        session = self.start_game()
        session.read_board(20, 10, "new game")
        links = comb(20, 10)
        links[(0, 0)] = LINK_E  # one quarter turn short of its south link, so unpowered
        tiles = {at: v | (POWERED if at != (0, 0) else 0) for at, v in links.items()}
        (session.documents() / "Torvix.sav").write_bytes(saved_game(tiles, 20, 10, (1, 1), moves=41))

        session.command(CMD_LOAD)
        session.wait_title("Torvix - loaded")
        session.wait_menu_text("Moves: 41")
        _, _, loaded = session.read_board(20, 10, "loaded", until=lambda b: b.cells[(0, 0)].links == LINK_E)
        self.assertEqual({at: cell.links for at, cell in loaded.cells.items()}, links)
        self.assertEqual(loaded.sources(), [(1, 1)])
        self.assertEqual([at for at, cell in loaded.cells.items() if not cell.powered], [(0, 0)])

        session.click(*loaded.cell_centre(0, 0))
        solved = self.wait_glow(session, loaded.rect)
        session.wait_menu_text("Moves: 42")
        # An older version's save knows no solution, so the win shows no par; the time counted from the click.
        self.assertEqual(session.window()["title"], "Torvix - solved in 42 moves, 0:00, new best")
        self.wait_spin(session, loaded.rect, solved)

    def test_a_damaged_file_fails_to_load_and_keeps_the_game(self):
        session = self.start_game()
        self.wait_file("the settings file", lambda d: len(d) == 16)
        _, _, before = session.read_board(20, 10, "before")
        # The source one column past the board's last.
        damaged = bytearray(saved_game(comb(20, 10), 20, 10, (20, 1)))
        (session.documents() / "Torvix.sav").write_bytes(damaged)
        session.command(CMD_LOAD)
        session.wait_title("Torvix - load failed")
        _, _, after = session.read_board(20, 10, "after")
        self.assertEqual({at: c.links for at, c in after.cells.items()}, {at: c.links for at, c in before.cells.items()})
        self.assertEqual(after.sources(), before.sources())
        session.wait_menu_text("Moves: 0")
        # The header is rewritten whatever the outcome; the damaged record behind it stays as it was.
        data = self.wait_file("the rewritten header", lambda d: d[:16] == FIRST_START_HEADER)
        self.assertEqual(data[16:], damaged[16:])

    def test_options_and_tile_size_come_back_after_a_restart(self):
        session = self.start_game()
        session.driver.ask("resize 1000 600")
        session.read_board(20, 10, "snapped", until=lambda b: b.tile_px == 32)
        session.command(CMD_INTEGER_SCALING)  # off: the board fills the window, 50 px per tile
        session.read_board(20, 10, "scaled", until=lambda b: b.tile_px == 50)
        session.command(CMD_SOUND)
        written = header(sound=0, tile_px=50, scaling=0)
        self.wait_file("the changed options", lambda d: d == written)

        session.close_window()
        self.assertExitsCleanly()
        session.launch()
        session.wait_window()
        info, _, board = session.read_board(20, 10, "restarted", until=lambda b: b.tile_px == 50)
        self.assertBoardAt(board, info["client"], (0, 0), (1000, 500))
        # The start-up game writes the options it runs with: the same ones.
        self.wait_file("the header of the second start", lambda d: d == written)

    def test_a_game_larger_than_the_screen_loads_whole_in_a_window_that_fits(self):
        # 800 x 600 holds 24 x 16 tiles of 32 px beside the frame; the saved games are larger.
        session = self.start_game(screen=(800, 600))
        session.read_board(20, 10, "new game")
        links = comb(30, 20)
        # Powered, as every game is after its first flood: the source tile has no unpowered picture.
        tiles = {at: v | POWERED for at, v in links.items()}
        (session.documents() / "Torvix.sav").write_bytes(saved_game(tiles, 30, 20, (1, 1), moves=7, tile_px=64))
        session.command(CMD_LOAD)
        session.wait_title("Torvix - loaded")
        session.wait_menu_text("Moves: 7")
        info, _, loaded = session.read_board(30, 20, "loaded")
        self.assertCentredOn(info["window"], info["work"])
        client = info["client"]
        self.assertLess(loaded.tile_px, 32)
        self.assertBoardAt(loaded, client, (0, 0), (client[2] - client[0], client[3] - client[1]), tolerance=2)
        self.assertEqual({at: cell.links for at, cell in loaded.cells.items()}, links)

        # The far corner is on the screen and takes a click.
        self.turn_a_tile(session, loaded, "clicked", among=lambda at, _: at == (29, 19))
        session.wait_menu_text("Moves: 8")

        # The largest board there is: too small to read, but the window still fits and is centred.
        (session.documents() / "Torvix.sav").write_bytes(saved_game(
            {at: v | POWERED for at, v in comb(127, 127).items()}, 127, 127, (1, 1)))
        session.command(CMD_LOAD)
        session.wait_title("Torvix - loaded")
        info = wait_until("a square client", lambda: (w := session.window()) and (
            w["client"][2] - w["client"][0] == w["client"][3] - w["client"][1]) and w, 10)
        self.assertCentredOn(info["window"], info["work"])


class UnwritableDocumentsTest(GameTestCase):
    """A Documents folder the game cannot write into: every file operation fails and the game plays on."""

    def test_the_game_stays_playable_and_reports_save_and_load_failures(self):
        self.session = session = open_session(self, self.id().split(".", 1)[-1])
        documents = session.documents()
        documents.rmdir()
        # The tests run as root, whom no permission bits stop; a plain file where the folder should be does.
        documents.write_bytes(b"not a folder")
        session.launch()
        session.wait_window()
        _, _, before = session.read_board(20, 10, "start")
        session.command(CMD_SAVE)
        session.wait_title("Torvix - save failed")
        session.command(CMD_LOAD)
        session.wait_title("Torvix - load failed")
        self.turn_a_tile(session, before, "clicked")
        session.wait_menu_text("Moves: 1")
        session.wait_title("Torvix")
        self.assertEqual(documents.read_bytes(), b"not a folder")
        users = documents.parent
        self.assertEqual(sorted(p.name for p in users.rglob("Torvix.*")), [])
