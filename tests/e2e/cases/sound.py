"""Sound: what the game plays, recorded from Wine's audio output, for clicks, the sound option and a win."""

import array
import time

from harness import codes
from harness.case import GameTestCase, open_session
from harness.wine import wait_until

RATE = 48000  # frames per second of what arrives: 32-bit float stereo
FRAME_BYTES = 8
# The sounds as the resources hold them: first to last non-silent sample, and the loudest sample at the
# voice's volume of 0.25.
CLICK_S = (2496 - 1) / 44100
VICTORY_S = (31300 - 2) / 11025
PEAK = 112 / 128 * 0.25
# Silence shorter than this inside one sound is part of it.
GAP_FRAMES = RATE // 100


# ALSA configurations of a machine without sound output: nothing configured at all, and a default device on a
# card that is not there (unplugged, or never present).
NO_DEVICE = {
    "empty": "",
    "missing-card": "pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n",
}


def samples_since(session, offset):
    """The samples played after byte offset, both channels interleaved."""
    with open(session.capture, "rb") as capture:
        capture.seek(offset - offset % FRAME_BYTES)
        data = capture.read()
    played = array.array("f")
    played.frombytes(data[: len(data) - len(data) % FRAME_BYTES])
    return played


def sounds_in(played):
    """The sounds in a stretch of samples as (first, last) non-silent frame pairs."""
    sounds = []
    for frame in range(len(played) // 2):
        if played[2 * frame] == 0 and played[2 * frame + 1] == 0:
            continue
        if sounds and frame - sounds[-1][1] <= GAP_FRAMES:
            sounds[-1][1] = frame
        else:
            sounds.append([frame, frame])
    return [tuple(s) for s in sounds]


def seconds(sound):
    return (sound[1] - sound[0] + 1) / RATE


class SoundTestCase(GameTestCase):
    def start_game(self, **options):
        session = super().start_game(capture_sound=True, **options)
        # The mastering voice streams from the start; without a capture file nothing could be checked.
        wait_until("the sound capture to begin", lambda: session.sound_bytes() > 0, 10)
        return session

    def wait_played(self, session, offset, audio_s):
        """Waits until the capture holds audio_s seconds of output after offset, then gives what it holds."""
        want = offset + int(audio_s * RATE) * FRAME_BYTES
        def grown():
            session.check_running()
            return session.sound_bytes() >= want

        wait_until(f"{audio_s} s of sound output", grown, 20)
        return samples_since(session, offset)

    def wait_sound_whole(self, session, offset, sound_s, timeout=20):
        """What played after offset once its sounds add up to sound_s seconds (less the tolerance the cases
        allow) and a second more of output has come, so that a sound longer than that shows too; or, should they
        never, what it holds at the timeout. A loaded machine can leave gaps of silence in the captured stream,
        and the output can then run on for seconds past the sound's end; the sounds' stretches are added up
        with the gaps left out."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            session.check_running()
            if sum(map(seconds, sounds_in(samples_since(session, offset)))) >= sound_s - 0.02:
                self.wait_played(session, session.sound_bytes(), 1.0)
                break
            time.sleep(0.2)
        return samples_since(session, offset)

    def a_tile(self, session):
        _, _, board = session.read_board(20, 10, "board")
        return board.cell_centre(*next(at for at, cell in board.cells.items() if cell.links != 0xF))

    def win(self, session):
        """Solves a small board with real clicks; returns the capture offset just before the winning click."""
        offset = []

        def before_last_click(moves):
            # Every earlier click handled, so that what follows the offset starts with the winning one.
            session.wait_menu_text(f"Moves: {moves}")
            offset.append(session.sound_bytes())

        self.win_game(session, before_last_click)
        return offset[0]


class SoundTest(SoundTestCase):
    """Clicks with the sound option on and off."""

    def test_a_click_with_sound_on_plays_the_click_once(self):
        session = self.start_game()
        at = self.a_tile(session)
        offset = session.sound_bytes()
        session.click(*at)
        played = self.wait_played(session, offset, 1.0)
        sounds = sounds_in(played)
        self.assertEqual(len(sounds), 1, f"sounds after one click: {sounds}")
        self.assertAlmostEqual(seconds(sounds[0]), CLICK_S, delta=0.005)
        self.assertLessEqual(max(map(abs, played)), PEAK * 1.05)

    def test_with_sound_off_a_click_adds_only_silence(self):
        session = self.start_game()
        session.command(32777)
        at = self.a_tile(session)
        offset = session.sound_bytes()
        session.click(*at)
        session.wait_menu_text("Moves: 1")
        played = self.wait_played(session, offset, 1.0)
        self.assertEqual(sounds_in(played), [])

    def test_twenty_quick_clicks_count_twenty_moves_and_never_overlap_two_sounds(self):
        session = self.start_game()
        x, y = self.a_tile(session)
        offset = session.sound_bytes()
        # One X client for all twenty, 30 ms apart: each press cuts the click before it off.
        session.input("mousemove", str(x), str(y), "click", "--repeat", "20", "--delay", "30", "1")
        session.wait_menu_text("Moves: 20")
        self.assertIsNotNone(session.window(), "the game stopped answering")
        played = self.wait_played(session, offset, 2.0)
        # Two voices playing at once would add up past the loudest sample of one.
        self.assertLessEqual(max(map(abs, played)), PEAK * 1.05)


class VictorySoundTest(SoundTestCase):
    """The victory sound after a win, and closing the game while it plays."""

    def test_winning_plays_the_victory_sound(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        offset = self.win(session)
        # The winning click's sound, then the victory's, all of it.
        played = self.wait_sound_whole(session, offset, CLICK_S + VICTORY_S)
        heard = sum(map(seconds, sounds_in(played)))
        self.assertAlmostEqual(heard - CLICK_S, VICTORY_S, delta=0.02)

    def test_closing_during_the_victory_sound_exits_promptly_with_code_0(self):
        session = self.start_game(screen=(340, 250), code=codes.WIN_10X6)
        offset = self.win(session)
        # Once the victory sound is under way (the click and the pause come first).
        wait_until("the victory sound to begin", lambda: any(
            seconds(s) > 0.2 for s in sounds_in(samples_since(session, offset))), 10)
        started = time.monotonic()
        session.close_window()
        self.assertExitsCleanly(timeout=5)
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertLess(seconds(sounds_in(samples_since(session, offset))[-1]), VICTORY_S - 0.5)


class NoSoundDeviceTest(GameTestCase):
    """Without a usable sound device the game starts, turns tiles in silence and exits cleanly."""

    def test_without_a_device_a_click_turns_a_tile_and_the_game_exits_with_0(self):
        for name, config in NO_DEVICE.items():
            with self.subTest(config=name):
                self.session = session = open_session(self, f"{self.id().split('.', 1)[-1]}-{name}")
                session.alsa_config.write_text(config)
                session.launch()
                session.wait_window()
                _, _, board = session.read_board(20, 10, "board")
                session.click(*board.cell_centre(*next(at for at, c in board.cells.items() if c.links != 0xF)))
                session.wait_menu_text("Moves: 1")
                session.close_window()
                self.assertExitsCleanly()
                session.teardown()
