"""Turning tiles back: real right clicks turn a tile counter-clockwise, count as moves and can win a game."""

from harness import codes
from harness.case import RIGHT_BUTTON, GameTestCase
from harness.screen import turned_clockwise, turned_counter_clockwise


class TurnTest(GameTestCase):
    """Real right clicks on the board."""

    def test_right_click_turns_exactly_that_tile_counter_clockwise_and_counts_one_move(self):
        session = self.start_game()
        _, _, before = session.read_board(20, 10, "before")
        # Only a tile whose two quarter turns differ tells counter-clockwise from clockwise.
        target, after = self.turn_a_tile(session, before, "after", button=RIGHT_BUTTON)
        session.wait_menu_text("Moves: 1")
        changed = [at for at in before.cells if before.cells[at].links != after.cells[at].links]
        self.assertEqual(changed, [target], "the tiles that turned")
        self.assertConsistent(after)

    def test_one_right_click_wins_a_board_one_counter_clockwise_turn_from_solved(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        columns, rows, board, turns = self.read_solvable_board(session)

        # Solve the board with left clicks but for one tile, left one clockwise turn past its solved orientation.
        # Its two quarter turns must look different, or a left click would win too; one that needs three turns
        # anyway, if there is one, saves the most clicks.
        def solved_links(at):
            links = board.cells[at].links
            for _ in range(turns[at]):
                links = turned_clockwise(links)
            return links

        candidates = [at for at in turns if turned_clockwise(solved_links(at)) != turned_counter_clockwise(
            solved_links(at))]
        self.assertTrue(candidates, "no tile on the board shows its quarter turns apart")
        target = min(candidates, key=lambda at: (turns[at] + 1) % 4)
        moves = 0
        for at, turn in turns.items():
            for _ in range((turn + 1) % 4 if at == target else turn):
                session.click(*board.cell_centre(*at))
                moves += 1
        past = turned_clockwise(solved_links(target))
        # Every click handled first: the picture read next must show all of them, not only the target's.
        session.wait_menu_text(f"Moves: {moves}")
        _, _, almost = session.read_board(columns, rows, "almost", until=lambda b: b.cells[target].links == past)
        unsolved = [at for at, cell in almost.cells.items() if at != target and cell.links != solved_links(at)]
        self.assertEqual(unsolved, [], "tiles other than the one left over are not in their solved orientation")
        self.assertTrue(any(cell.unpowered for cell in almost.cells.values()), "the board is lit before the last turn")

        session.click(*board.cell_centre(*target), button=RIGHT_BUTTON)
        # Only a win brings the glow, which hides the tiles: the right click turned the last one into place.
        self.wait_glow(session, board.rect, "won")
        session.wait_menu_text(f"Moves: {moves + 1}")
