#!/usr/bin/env python3
"""Draws the page's four network icons, bitmaps 105 to 108 of the DLL.

Each is a 16x16 Windows bitmap with 32 bits per pixel, uncompressed, the
alpha byte 0 in every pixel and a white background; edges are smoothed by
blending with white. The script writes the .bmp files beside itself and
gives the same bytes on every run:

    python3 resources/draw_network_bitmaps.py
"""

import math
import os
import struct

SIZE = 16
SAMPLES = 4  # per pixel and axis, for the smoothed edges

WHITE = (255, 255, 255)
GREEN = (46, 170, 60)
DARK = (24, 64, 28)


def sun(x, y):
    """A disc with eight rays."""
    dx, dy = x - 8.0, y - 8.0
    r = math.hypot(dx, dy)
    if r <= 3.7:
        return GREEN
    if 5.0 <= r <= 7.8:
        angle = math.atan2(dy, dx)
        nearest = round(angle / (math.pi / 4)) * (math.pi / 4)
        # distance from the ray's centre line
        if abs(r * math.sin(angle - nearest)) <= 0.8:
            return GREEN
    return None


def _cup_body(x, y, inset):
    top, waist, bottom, centre, half = 3.5, 7.5, 12.0, 7.0, 4.6
    half -= inset
    top += inset
    bottom -= inset
    if y < top or y > bottom:
        return False
    if y <= waist:
        return abs(x - centre) <= half
    depth = bottom - waist
    return ((x - centre) / half) ** 2 + ((y - waist) / depth) ** 2 <= 1.0


def cup(x, y):
    """A cup outlined in dark strokes: rim, body, handle and saucer."""
    if _cup_body(x, y, 1.1):
        return GREEN
    if _cup_body(x, y, 0.0):
        return DARK
    ring = math.hypot(x - 11.6, y - 7.2)
    if x > 11.0 and 1.2 <= ring <= 2.5:
        return DARK
    if 13.0 <= y <= 14.2 and 1.8 <= x <= 12.2:
        return DARK
    return None


def _star_points():
    points = []
    for k in range(10):
        radius = 7.4 if k % 2 == 0 else 2.9
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((8.0 + radius * math.cos(angle), 8.6 + radius * math.sin(angle)))
    return points


STAR = _star_points()


def star(x, y):
    """A five-pointed star, one point up."""
    inside = False
    for (x1, y1), (x2, y2) in zip(STAR, STAR[1:] + STAR[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return GREEN if inside else None


def rounded_square(x, y):
    """A square with rounded corners."""
    low, high, radius = 2.0, 14.0, 3.0
    if not (low <= x <= high and low <= y <= high):
        return None
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return GREEN if math.hypot(x - cx, y - cy) <= radius else None


def render(shape):
    """Rows top to bottom of (blue, green, red, 0) pixels."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES) or WHITE
                    for i in range(3):
                        total[i] += colour[i]
            count = SAMPLES * SAMPLES
            red, green, blue = (round(t / count) for t in total)
            row.append((blue, green, red, 0))
        rows.append(row)
    return rows


def bitmap_file(rows):
    """A BITMAPFILEHEADER, a BITMAPINFOHEADER and the pixels, bottom-up."""
    pixels = b"".join(bytes(p) for row in reversed(rows) for p in row)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pixels


ICONS = [
    ("network_gg.bmp", sun),            # 105
    ("network_tlen.bmp", cup),          # 106
    ("network_xmpp.bmp", star),         # 107
    ("network_other.bmp", rounded_square),  # 108
]


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, shape in ICONS:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bitmap_file(render(shape)))


if __name__ == "__main__":
    main()
