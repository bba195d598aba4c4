#!/usr/bin/env python3
"""contactsheet: puts the playtest's pictures of every level on one sheet.

    shoreline --size 480x270 --capture SHOTS playtest
    tools/levelgen/contactsheet.py SHOTS docs/levels-contact-sheet.png

Each row holds three levels, each as its start and its clear side by side, scaled down by `SCALE`, with
the scene number in the corner. Reads and writes 8-bit PNGs with the standard library only.
"""
import os
import struct
import sys
import zlib

SCALE = 3
PER_ROW = 3
GAP = 4
BACKGROUND = (32, 32, 36)

# 3 x 5 digits for the scene numbers.
DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
    "8": "111101111101111", "9": "111101111001111",
}


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6), path
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def thumbnail(path, scale=SCALE):
    """The picture scaled down `scale` times, each pixel the average of a block."""
    w, h, ch, rows = read_png(path)
    tw, th = w // scale, h // scale
    out = []
    for ty in range(th):
        line = []
        for tx in range(tw):
            acc = [0, 0, 0]
            for dy in range(scale):
                row = rows[ty * scale + dy]
                for dx in range(scale):
                    i = (tx * scale + dx) * ch
                    acc[0] += row[i]
                    acc[1] += row[i + 1]
                    acc[2] += row[i + 2]
            n = scale * scale
            line.append((acc[0] // n, acc[1] // n, acc[2] // n))
        out.append(line)
    return tw, th, out


def stamp(sheet, x0, y0, text):
    """The text in 3 x 5 digits, two pixels a dot, white on a dark box."""
    for y in range(y0, y0 + 14):
        for x in range(x0, x0 + 8 * len(text) + 4):
            sheet[y][x] = (0, 0, 0)
    for k, ch in enumerate(text):
        bits = DIGITS[ch]
        for j in range(5):
            for i in range(3):
                if bits[j * 3 + i] == "1":
                    for dy in range(2):
                        for dx in range(2):
                            sheet[y0 + 2 + j * 2 + dy][x0 + 2 + k * 8 + i * 2 + dx] = (255, 255, 255)


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        c = kind + body
        return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    shots, out = sys.argv[1], sys.argv[2]
    levels = sorted({int(n[5:].split("-")[0]) for n in os.listdir(shots) if n.startswith("Level") and n.endswith(".png")})
    if not levels:
        print("contactsheet: no LevelN-start.png / LevelN-clear.png in %s" % shots, file=sys.stderr)
        return 1
    tw, th, _ = thumbnail(os.path.join(shots, "Level%d-start.png" % levels[0]))
    rows_of_levels = (len(levels) + PER_ROW - 1) // PER_ROW
    width = PER_ROW * (2 * tw + GAP) + (PER_ROW + 1) * GAP
    height = rows_of_levels * (th + GAP) + GAP
    sheet = [[BACKGROUND] * width for _ in range(height)]
    for k, level in enumerate(levels):
        x0 = GAP + (k % PER_ROW) * (2 * tw + 2 * GAP)
        y0 = GAP + (k // PER_ROW) * (th + GAP)
        for m, moment in enumerate(("start", "clear")):
            path = os.path.join(shots, "Level%d-%s.png" % (level, moment))
            if not os.path.exists(path):
                continue
            _, _, pic = thumbnail(path)
            for y in range(th):
                sheet[y0 + y][x0 + m * (tw + GAP):x0 + m * (tw + GAP) + tw] = pic[y]
        stamp(sheet, x0 + 2, y0 + th - 16, str(level))
    write_png(out, sheet)
    print("contactsheet: %d levels, %d x %d" % (len(levels), width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
