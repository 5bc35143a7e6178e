#!/usr/bin/env python3
"""Writes content/pictures/cursor.png, the pointer the game draws over the menus: an arrow whose
tip is the top-left pixel, white with a dark outline, drawn at twice the size of the art below;
and content/pictures/crosshair.png, the arenas' aiming mark. A cursor's hot spot is its top-left
pixel, so the crosshair aims there: a dot in that corner, a quarter ring round it and a tick
pointing back at it, white with a dark outline.

    python3 content/tools/make_cursor.py
"""
import math
import os
import struct
import zlib

ART = """
X
XX
X#X
X##X
X###X
X####X
X#####X
X######X
X#######X
X########X
X#########X
X######XXXXX
X###X##X
X##X X##X
X#X  X##X
XX    X##X
X     X##X
       X##X
       X##X
        XX
""".strip("\n").split("\n")
SCALE = 2
WIDTH, HEIGHT = 12 * SCALE, 20 * SCALE
COLOURS = {" ": (0, 0, 0, 0), "X": (15, 15, 18, 255), "#": (250, 250, 245, 255)}


def pixel(x, y):
    row = ART[y // SCALE] if y // SCALE < len(ART) else ""
    return COLOURS[row[x // SCALE]] if x // SCALE < len(row) else COLOURS[" "]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


CROSS = 40


def crosshair(x, y):
    """Light inside each mark, dark in a band round it, clear elsewhere."""
    cx, cy = x + 0.5, y + 0.5
    d = math.hypot(cx, cy)
    marks = [d - 3.2,                       # the dot on the aim point
             abs(d - 17) - 1.4]             # the quarter ring
    if 23 <= d <= 36:
        marks.append(abs(cx - cy) / math.sqrt(2) - 1.1)  # the tick along the diagonal
    inside = min(marks)
    if inside <= 0:
        return COLOURS["#"]
    if inside <= 1.3:
        return COLOURS["X"]
    return COLOURS[" "]


def write_png(name, width, height, colour):
    rows = b"".join(b"\x00" + b"".join(bytes(colour(x, y)) for x in range(width)) for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pictures", name)
    with open(os.path.normpath(out), "wb") as f:
        f.write(png)


def main():
    write_png("cursor.png", WIDTH, HEIGHT, pixel)
    write_png("crosshair.png", CROSS, CROSS, crosshair)


if __name__ == "__main__":
    main()
