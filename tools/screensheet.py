#!/usr/bin/env python3
"""screensheet: puts the pictures that docs/screens.scn takes at each screen size on two contact sheets.

    for s in 780x360 1280x720 2340x1080; do mkdir -p SHOTS/$s && (cd SHOTS/$s &&
        SDL_VIDEODRIVER=offscreen shoreline --size $s --window run $OLDPWD/docs/screens.scn); done
    tools/screensheet.py SHOTS docs

writes docs/screens-level.png (the level HUD's states) and docs/screens-menu.png (the menu's screens): one
row per state, one column per size, each picture scaled down to ROW_HEIGHT pixels by averaging whole blocks.
Reads and writes 8-bit PNGs with the standard library only (tools/levelgen/contactsheet.py).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levelgen"))
from contactsheet import thumbnail, write_png  # noqa: E402

SIZES = ["780x360", "1280x720", "2340x1080"]
SHEETS = {
    "screens-level.png": ["level-gameplay", "level-water", "level-pause", "level-gameover", "level-clear"],
    "screens-menu.png": ["menu-drive", "menu-buy", "menu-levels", "menu-store"],
}
ROW_HEIGHT = 180
GAP = 6
BACKGROUND = (32, 32, 36)


def scaled(path):
    with open(path, "rb") as f:
        height = struct.unpack(">I", f.read(24)[20:24])[0]  # from the IHDR chunk
    return thumbnail(path, height // ROW_HEIGHT)[2]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    shots, out = sys.argv[1], sys.argv[2]
    for sheet_name, states in SHEETS.items():
        pictures = [[scaled(os.path.join(shots, size, state + ".png")) for size in SIZES] for state in states]
        widths = [len(pictures[0][c][0]) for c in range(len(SIZES))]
        width = sum(widths) + GAP * (len(SIZES) + 1)
        height = len(states) * (ROW_HEIGHT + GAP) + GAP
        sheet = [[BACKGROUND] * width for _ in range(height)]
        for r, row in enumerate(pictures):
            x0, y0 = GAP, GAP + r * (ROW_HEIGHT + GAP)
            for c, pic in enumerate(row):
                for y, line in enumerate(pic[:ROW_HEIGHT]):
                    sheet[y0 + y][x0:x0 + len(line)] = line
                x0 += widths[c] + GAP
        write_png(os.path.join(out, sheet_name), sheet)
        print("screensheet: %s, %d x %d" % (sheet_name, width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
