#!/usr/bin/env python3
"""Draws the program icon: 32 x 32 pixels, 16 colours (4 bits, the standard
VGA palette), a rounded blue tile with a white check mark. Deterministic:
the same script always writes the same ordovan.ico.

Usage: python3 make-icon.py [out.ico]
"""
import struct
import sys

# The standard 16-colour palette, as (R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, GRAY, BLUE, YELLOW, WHITE = 0, 4, 6, 8, 12, 11, 15
N = 32


def inside_rounded(x, y, x0, y0, x1, y1, r):
    """True when pixel (x, y) lies in the rounded rectangle [x0, x1] x [y0, y1]."""
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


def draw():
    """Returns rows of palette indices (top row first) and the transparency mask."""
    pix = [[BLACK] * N for _ in range(N)]
    clear = [[True] * N for _ in range(N)]
    check = [(7.5, 16.5), (13.0, 22.0), (24.5, 9.5)]
    for y in range(N):
        for x in range(N):
            if not inside_rounded(x, y, 1, 1, 30, 30, 6):
                continue
            clear[y][x] = False
            if not inside_rounded(x, y, 2, 2, 29, 29, 5):
                pix[y][x] = NAVY  # outline
                continue
            # Light from the upper left: blue above the diagonal, teal band, navy below.
            s = x + y
            pix[y][x] = BLUE if s < 26 else (TEAL if s < 30 else NAVY)
            if x + y <= 8:
                pix[y][x] = WHITE if (x + y) == 8 else pix[y][x]
            # Shadow of the check mark, then the mark itself.
            d_shadow = min(dist_to_segment(x - 1, y - 1, *check[i], *check[i + 1]) for i in range(2))
            d = min(dist_to_segment(x, y, *check[i], *check[i + 1]) for i in range(2))
            if d_shadow <= 1.9:
                pix[y][x] = BLACK
            if d <= 1.9:
                pix[y][x] = WHITE
    # A small yellow spark in the upper right corner.
    for x, y in [(24, 5), (23, 6), (24, 6), (25, 6), (24, 7)]:
        pix[y][x] = YELLOW
    return pix, clear


def ico_bytes(pix, clear):
    header = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(N)):  # bottom-up
        row = pix[y]
        for x in range(0, N, 2):
            xor.append((row[x] << 4) | row[x + 1])
        bits = 0
        for x in range(N):
            bits = (bits << 1) | (1 if clear[y][x] else 0)
        mask += struct.pack(">I", bits)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", N, N, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "ordovan.ico"
    with open(out, "wb") as f:
        f.write(ico_bytes(*draw()))
