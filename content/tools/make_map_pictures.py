#!/usr/bin/env python3
"""Writes the map page's pictures, content/pictures/<arena>.png: each arena seen from straight
above, drawn from the arena scene itself (every renderer's footprint in its material's colour,
the taller the brighter), so a picture never shows a layout the arena does not have.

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
BACKDROP = (0.10, 0.11, 0.13)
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


def draw(scene):
    with open(os.path.join(CONTENT, "scenes", scene + ".json"), encoding="utf-8") as f:
        objects = json.load(f)["objects"]
    # Skip what the player never sees on the ground: characters, cameras, the interface.
    ground_objects = [o for o in objects if o["name"] in ("Ground", "Walls", "Obstacles", "Decor")]
    shapes = sorted(footprints(ground_objects), key=lambda f: f[0])
    ground = [f for f in shapes if f[0] <= 0.01 and f[4] >= 10]
    half = max(max(f[4], f[5]) for f in ground) if ground else 30
    w, h = WIDTH * SAMPLES, HEIGHT * SAMPLES
    scale = h / (2 * half)  # the whole arena fits the height
    pixels = [[BACKDROP] * w for _ in range(h)]
    for top, shape, px, pz, hx, hz, yaw, colour in shapes:
        shade = 0.78 + 0.22 * min(1.0, max(0.0, top) / 3.0)
        rgb = tuple(min(1.0, ch * shade) for ch in colour[:3])
        reach = math.hypot(hx, hz)
        x0, x1 = int((px - reach) * scale + w / 2), int((px + reach) * scale + w / 2) + 1
        y0, y1 = int(h / 2 - (pz + reach) * scale), int(h / 2 - (pz - reach) * scale) + 1
        c, s = math.cos(yaw), math.sin(yaw)
        for y in range(max(0, y0), min(h, y1)):
            wz = (h / 2 - y - 0.5) / scale
            row = pixels[y]
            for x in range(max(0, x0), min(w, x1)):
                wx = (x + 0.5 - w / 2) / scale
                dx, dz = wx - px, wz - pz
                u, v = dx * c - dz * s, dx * s + dz * c  # into the shape's own axes
                if shape == "Box":
                    inside = abs(u) <= hx and abs(v) <= hz
                else:
                    inside = (u / max(hx, 1e-6)) ** 2 + (v / max(hz, 1e-6)) ** 2 <= 1
                if inside:
                    row[x] = rgb
    rows = []
    for y in range(HEIGHT):
        row = bytearray(b"\x00")
        for x in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = pixels[y * SAMPLES + sy][x * SAMPLES + sx]
                    acc = [a + b for a, b in zip(acc, p)]
            row += bytes(int(round(255 * a / SAMPLES ** 2)) for a in acc) + b"\xff"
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
