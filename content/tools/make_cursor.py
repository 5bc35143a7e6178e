#!/usr/bin/env python3
"""Writes content/pictures/cursor.png, the pointer the game draws over the menus: an arrow whose
tip is the top-left pixel, white with a dark outline, drawn at twice the size of the art below.

    python3 content/tools/make_cursor.py
"""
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


def main():
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(WIDTH)) for y in range(HEIGHT))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pictures", "cursor.png")
    with open(os.path.normpath(out), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
