"""The puzzle codes the end-to-end cases start from, each chosen for what its case needs of the board (pick_codes.py
found them with the game's generator and checks them again with --check): a case started from a code sees the same
board on every run, so it never depends on the scramble's luck."""

# 10 x 6, what a 340 x 250 screen holds: won in 48 clicks, where most boards of the size take about 75, and more than
# one, so that a case can take a turn back before the win.
WIN_10X6 = "10x6-000002FB-6"
# 12 x 7, what a 400 x 300 screen holds: won in 73 clicks, where most boards of the size take about 105.
WIN_12X7 = "12x7-00000036-D"
# 20 x 10, the default board: won in 184 clicks, where most boards of the size take about 250.
WIN_20X10 = "20x10-00000207-7"
# 18 x 10 on a 600 x 420 screen: neither the board as scrambled nor the board with its corner tile turned once is
# solved, so every one of SettingsStressTest's clicks counts.
STRESS_18X10 = "18x10-00000000-9"
# 20 x 10: not solved as scrambled, and none of ClippedFramesTest's scripted clicks solves it.
FRAMES_20X10 = "20x10-00000000-9"
# 6 x 3 on a 200 x 150 screen: the tile MenuWrapTest turns a hundred times is in place, and none of its four
# orientations solves the board, so every click counts.
WRAP_6X3 = "6x3-00000000-2"
