#!/usr/bin/env python3
"""Writes the map page's pictures, content/pictures/<arena>.png: a drawn preview of each arena seen
from above and a little to the south, made from the arena scene itself (every renderer's shape
raised to its height in its material's colour, lit from the north-west, with its shadow on a
grained ground, lamps and fires glowing, the edges darkened), so a picture never shows a layout
the arena does not have. Round the arena the picture is clear, and the map page's card shows
through it.

    python3 content/tools/make_map_pictures.py

Run it after content/tools/make_arenas.py whenever an arena's layout changes.
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, ".."))
ARENAS = {"ParkingLot": "parking_lot", "Camp": "camp", "GasStation": "gas_station"}
WIDTH, HEIGHT = 560, 280
CLEAR = (0.0, 0.0, 0.0, 0.0)
SAMPLES = 2  # per pixel and axis


def material_colour(path, cache={}):
    if path not in cache:
        with open(os.path.join(CONTENT, path), encoding="utf-8") as f:
            cache[path] = json.load(f).get("colors", {}).get("_Color", [0.5, 0.5, 0.5, 1])
    return cache[path]


def footprints(objects, origin=(0.0, 0.0, 0.0), yaw=0.0, active=True):
    """(top height, shape, centre x, centre z, half x, half z, yaw, colour) of every renderer."""
    for o in objects:
        if o.get("active") is False or not active:
            continue
        lx, ly, lz = (o.get("position") or [0, 0, 0])
        c, s = math.cos(yaw), math.sin(yaw)
        # Yaw turns +z towards +x (left-handed, y up).
        wx = origin[0] + lx * c + lz * s
        wz = origin[2] - lx * s + lz * c
        wy = origin[1] + ly
        oyaw = yaw + math.radians((o.get("rotation") or [0, 0, 0])[1])
        for comp in o.get("components", []):
            if comp.get("type") != "Renderer" or "material" not in comp:
                continue
            sx, sy, sz = comp.get("size", [1, 1, 1])
            cx, cy, cz = comp.get("center", [0, 0, 0])
            cc, cs = math.cos(oyaw), math.sin(oyaw)
            px, pz = wx + cx * cc + cz * cs, wz - cx * cs + cz * cc
            top = wy + cy + sy / 2
            yield (top, comp.get("shape", "Box"), px, pz, sx / 2, sz / 2, oyaw, material_colour(comp["material"]))
        yield from footprints(o.get("children", []), (wx, wy, wz), oyaw, True)


def noise(x, y):
    """A fixed grain in 0..1 for a pixel."""
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n & 0xFFFF) / 65535.0


def glowing(objects, origin=(0.0, 0.0, 0.0)):
    """(x, z, radius, colour) of the lamps and fires."""
    for o in objects:
        lx, ly, lz = (o.get("position") or [0, 0, 0])
        wx, wz = origin[0] + lx, origin[2] + lz
        name = o.get("name", "")
        if "Lamp" in name:
            yield (wx, wz, 7.0, (1.0, 0.85, 0.55))
        elif "Fire" in name:
            yield (wx, wz, 9.0, (1.0, 0.5, 0.15))
        else:
            yield from glowing(o.get("children", []), (wx, 0, wz))


def draw(scene):
    with open(os.path.join(CONTENT, "scenes", scene + ".json"), encoding="utf-8") as f:
        objects = json.load(f)["objects"]
    # Skip what the player never sees on the ground: characters, cameras, the interface.
    ground_objects = [o for o in objects if o["name"] in ("Ground", "Walls", "Obstacles", "Decor")]
    shapes = list(footprints(ground_objects))
    ground = [f for f in shapes if f[0] <= 0.01 and f[4] >= 10]
    half = max(max(f[4], f[5]) for f in ground) if ground else 30
    w, h = WIDTH * SAMPLES, HEIGHT * SAMPLES
    scale = h / (2 * half) * 0.86  # the whole arena fits the height, its walls raised included
    lift = 0.55 * scale            # picture pixels up per unit of height: seen from the south
    cx, cy = w / 2, h / 2 + 0.05 * h
    pixels = [[CLEAR] * w for _ in range(h)]

    def inside(shape, px, pz, hx, hz, c, s, wx, wz):
        dx, dz = wx - px, wz - pz
        u, v = dx * c - dz * s, dx * s + dz * c  # into the shape's own axes
        if shape == "Box":
            return abs(u) <= hx and abs(v) <= hz
        return (u / max(hx, 1e-6)) ** 2 + (v / max(hz, 1e-6)) ** 2 <= 1

    def fill(f, colour_of, height_of=lambda f: 0.0, offset=(0.0, 0.0)):
        top, shape, px, pz, hx, hz, yaw, colour = f
        ph = height_of(f)
        reach = math.hypot(hx, hz)
        ox, oz = offset
        x0, x1 = int((px + ox - reach) * scale + cx), int((px + ox + reach) * scale + cx) + 1
        y0 = int(cy - (pz + oz + reach) * scale - ph * lift)
        y1 = int(cy - (pz + oz - reach) * scale) + 1
        c, s = math.cos(yaw), math.sin(yaw)
        steps = max(1, int(ph * lift / 2))
        for y in range(max(0, y0), min(h, y1)):
            row = pixels[y]
            for x in range(max(0, x0), min(w, x1)):
                wx = (x + 0.5 - cx) / scale - ox
                # The ground point under this pixel at each height of the shape, top first.
                for k in range(steps, -1, -1):
                    hh = ph * k / steps
                    wz = (cy - y - 0.5 - hh * lift) / scale - oz
                    if inside(shape, px, pz, hx, hz, c, s, wx, wz):
                        row[x] = colour_of(row[x], k == steps and ph > 0, ph, x, y)
                        break

    # The ground and the flat marks, grained.
    flat = sorted([f for f in shapes if f[0] <= 0.05], key=lambda f: -max(f[4], f[5]))
    for f in flat:
        base = f[7][:3]
        # A coarse grain, in blocks, so the picture stays small to store and to download.
        fill(f, lambda old, _top, _h, x, y, base=base: tuple(
            min(1.0, ch * (0.9 + 0.12 * round(4 * noise(x // 8, y // 8)) / 4)) for ch in base) + (1.0,))
    # Shadows of what stands, cast to the south-east.
    standing = sorted([f for f in shapes if f[0] > 0.05], key=lambda f: -f[3])
    for f in standing:
        # Off the ground the shadow falls on the card: a translucent black.
        fill(f, lambda old, *_: tuple(ch * 0.55 for ch in old[:3]) + (old[3] if old[3] > 0 else 0.45,),
             offset=(0.35 * f[0], -0.45 * f[0]))
    # Light pools.
    for gx, gz, radius, colour in glowing(ground_objects):
        r_px = radius * scale
        X, Y = gx * scale + cx, cy - gz * scale
        for y in range(max(0, int(Y - r_px)), min(h, int(Y + r_px) + 1)):
            row = pixels[y]
            for x in range(max(0, int(X - r_px)), min(w, int(X + r_px) + 1)):
                d = math.hypot(x - X, y - Y) / r_px
                if d < 1:
                    k = 0.55 * (1 - d) ** 2
                    row[x] = tuple(min(1.0, a + k * b) for a, b in zip(row[x][:3], colour)) + (row[x][3],)
    # What stands, far to near, raised to its height: lit tops, darker sides.
    for f in standing:
        base = f[7][:3]

        def shade(old, top, ph, x, y, base=base):
            k = 1.12 if top else 0.62
            return tuple(min(1.0, ch * k) for ch in base) + (1.0,)
        fill(f, shade, height_of=lambda f: max(0.0, f[0]))
    # The edges darkened, the middle kept.
    for y in range(h):
        row = pixels[y]
        for x in range(w):
            d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
            k = 1.0 - 0.45 * max(0.0, round(20 * (d - 0.55)) / 20)
            row[x] = tuple(ch * k for ch in row[x][:3]) + (row[x][3],)
    rows = []
    for y in range(HEIGHT):
        row = bytearray(b"\x00")
        for x in range(WIDTH):
            # Averaged weighted by cover, so an edge keeps its colour as it fades.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = pixels[y * SAMPLES + sy][x * SAMPLES + sx]
                    acc = [acc[0] + p[0] * p[3], acc[1] + p[1] * p[3], acc[2] + p[2] * p[3], acc[3] + p[3]]
            cover = acc[3]
            rgb = [a / cover if cover > 0 else 0.0 for a in acc[:3]]
            row += bytes(int(round(255 * min(1.0, a))) for a in rgb) + bytes([int(round(255 * cover / SAMPLES ** 2))])
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    for scene, picture in ARENAS.items():
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(draw(scene), 9)) + chunk(b"IEND", b""))
        with open(os.path.join(CONTENT, "pictures", picture + ".png"), "wb") as f:
            f.write(png)


if __name__ == "__main__":
    main()
