"""The exe a player downloads: it starts, shows the board, quits cleanly and tells Explorer its version."""

import os

from harness.case import GameTestCase


def windows_path(path):
    """Wine's drive Z: is the host's root."""
    return "Z:" + str(path).replace("/", "\\")


class ReleaseTest(GameTestCase):
    """Run against the torvix.exe unpacked from the release zip (tests/e2e/CMakeLists.txt)."""

    def test_starts_shows_the_board_and_exits_with_0_when_closed(self):
        session = self.start_game()
        _, _, board = session.read_board(20, 10, "board")
        self.assertConsistent(board)
        session.close_window()
        self.assertExitsCleanly()

    def test_version_resource_gives_the_project_version_name_and_description(self):
        version = os.environ.get("TORVIX_VERSION")
        self.assertTrue(version, "TORVIX_VERSION (the project's version) is not set")
        session = self.start_game()
        info = session.driver.ask(f"version {windows_path(session.config.exe)}")
        numbers = (version.split(".") + ["0"] * 4)[:4]
        self.assertEqual(info["fileVersion"], ".".join(numbers))
        self.assertEqual(info["productVersion"], ".".join(numbers))
        strings = info["strings"]
        self.assertEqual(strings.get("ProductName"), "Torvix")
        self.assertEqual(strings.get("ProductVersion"), version)
        self.assertEqual(strings.get("FileVersion"), version)
        self.assertEqual(strings.get("OriginalFilename"), "torvix.exe")
        self.assertTrue(strings.get("FileDescription"), "no file description")
