#!/usr/bin/env python3
"""Draws the application's pictures (balloon icons, Join tab buttons and the
program icon) and writes them next to this script.

Everything is plain standard-library Python so the pictures can be redrawn on
any machine: shapes are signed-distance functions, and each pixel is
supersampled so edges come out smooth without an image library.

Run:  python3 res/draw_pictures.py
The build also draws the program icon at the sizes a Windows icon holds:
      python3 res/draw_pictures.py --program-icon DIR SIZE...
writes DIR/tavrin-<SIZE>.png for each SIZE.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# Signed-distance shapes.  Each is a function (x, y) -> distance, negative
# inside.  They are exact or conservative (never overestimate |d|), which the
# renderer relies on to skip supersampling away from edges.
# ---------------------------------------------------------------------------


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Not exact, but scaled by the smaller radius it stays conservative
    # enough for the gentle ellipses used here.
    m = min(rx, ry)

    def f(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (k - 1.0) * m
    return f


def box(x0, y0, x1, y1, r=0.0):
    """Axis-aligned rectangle with corner radius r."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2, (y1 - y0) / 2

    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return (math.hypot(max(qx, 0.0), max(qy, 0.0))
                + min(max(qx, qy), 0.0) - r)
    return f


def capsule(ax, ay, bx, by, r):
    """Thick line segment with round ends."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-12

    def f(x, y):
        px, py = x - ax, y - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / ll))
        return math.hypot(px - dx * t, py - dy * t) - r
    return f


def tapered(ax, ay, ra, bx, by, rb):
    """Segment whose radius goes from ra at a to rb at b (a cone with round
    caps).  Used for blades and the exclamation mark stroke."""
    dx, dy = bx - ax, by - ay
    h = math.hypot(dx, dy)
    ux, uy = dx / h, dy / h
    sb = (ra - rb) / h
    ca = math.sqrt(max(0.0, 1.0 - sb * sb))

    def f(x, y):
        px, py = x - ax, y - ay
        u = px * ux + py * uy            # along the axis
        v = abs(px * uy - py * ux)       # across it
        k = -sb * v + ca * u
        if k < 0.0:
            return math.hypot(u, v) - ra
        if k > ca * h:
            return math.hypot(u - h, v) - rb
        return ca * v + sb * u - ra
    return f


def polygon(pts):
    """Exact distance to a simple polygon (even-odd sign)."""
    n = len(pts)

    def f(x, y):
        d = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            ax, ay = pts[j]
            bx, by = pts[i]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-12
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            qx, qy = wx - ex * t, wy - ey * t
            dd = qx * qx + qy * qy
            if dd < d:
                d = dd
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * ex / ey:
                    inside = not inside
            j = i
        d = math.sqrt(d)
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def intersect(*fs):
    return lambda x, y: max(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, d):
    """Dilate (d > 0) or erode (d < 0) a shape; also rounds its corners."""
    return lambda x, y: f(x, y) - d


def outline(f, w):
    """A band of width w centred on the shape's edge."""
    return lambda x, y: abs(f(x, y)) - w / 2


def place(f, s=1.0, dx=0.0, dy=0.0, angle=0.0, cx=0.0, cy=0.0):
    """Scale a shape by s about (cx, cy), rotate it by angle (degrees,
    clockwise on screen) about the same point, then move it by (dx, dy)."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def g(x, y):
        x, y = x - dx - cx, y - dy - cy
        x, y = x * ca + y * sa, -x * sa + y * ca
        return f(x / s + cx, y / s + cy) * s
    return g


# ---------------------------------------------------------------------------
# Colours: either an (r, g, b, a) tuple with 0..255 channels (a optional), or
# a function (x, y) -> such a tuple for gradients.
# ---------------------------------------------------------------------------


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgrad(y0, c0, y1, c1):
    return lambda x, y: mix(c0, c1, (y - y0) / (y1 - y0))


def rgba(c):
    return c if len(c) == 4 else (c[0], c[1], c[2], 255)


# ---------------------------------------------------------------------------
# Renderer
# ---------------------------------------------------------------------------


def render(w, h, layers, ss=8):
    """Paint layers [(shape, colour), ...] back to front onto a transparent
    w x h canvas.  Returns rows of (r, g, b, a) floats, a in 0..1.

    A layer whose distance at the pixel centre is beyond the half-diagonal
    covers the whole pixel or none of it, so only edge pixels are
    supersampled (ss x ss)."""
    offs = [(i + 0.5) / ss for i in range(ss)]
    margin = 0.71
    out = []
    for py in range(h):
        row = []
        for px in range(w):
            cx, cy = px + 0.5, py + 0.5
            states = []      # (state, shape, colour) with state 1 in, 0 edge
            edge = False
            for shape, col in layers:
                d = shape(cx, cy)
                if d > margin:
                    continue
                c = rgba(col(cx, cy) if callable(col) else col)
                if d < -margin:
                    states.append((1, shape, c))
                else:
                    states.append((0, shape, c))
                    edge = True
            if not states:
                row.append((0.0, 0.0, 0.0, 0.0))
                continue
            samples = ([(cx, cy)] if not edge else
                       [(px + ox, py + oy) for oy in offs for ox in offs])
            ar = ag = ab = aa = 0.0
            for sx, sy in samples:
                r = g = b = a = 0.0          # premultiplied
                for st, shape, c in states:
                    if st == 0 and shape(sx, sy) > 0:
                        continue
                    ca = c[3] / 255.0
                    r = c[0] * ca + r * (1 - ca)
                    g = c[1] * ca + g * (1 - ca)
                    b = c[2] * ca + b * (1 - ca)
                    a = ca + a * (1 - ca)
                ar += r
                ag += g
                ab += b
                aa += a
            n = len(samples)
            aa /= n
            if aa <= 1e-6:
                row.append((0.0, 0.0, 0.0, 0.0))
            else:
                row.append((ar / n / aa, ag / n / aa, ab / n / aa, aa))
        out.append(row)
    return out


def clamp8(v):
    return max(0, min(255, int(round(v))))


# ---------------------------------------------------------------------------
# File writers
# ---------------------------------------------------------------------------


def write_png(path, img):
    h, w = len(img), len(img[0])
    raw = bytearray()
    for row in img:
        raw.append(0)                      # filter: none
        for r, g, b, a in row:
            if a <= 0:
                raw += b"\0\0\0\0"
            else:
                raw += bytes((clamp8(r), clamp8(g), clamp8(b), clamp8(a * 255)))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as fh:
        fh.write(png)


# The balloon code treats the bottom-left pixel's colour as transparent, so
# the BMP icons are laid on magenta.  Their soft edges are blended toward a
# tooltip-like grey instead, otherwise a pink fringe would show around them.
BMP_KEY = (255, 0, 255)
BMP_EDGE = (236, 233, 216)
BMP_MIN_ALPHA = 0.12   # fainter than this is left as key colour (no specks)


def write_bmp24(path, img):
    h, w = len(img), len(img[0])
    rows = []
    for row in img:
        line = bytearray()
        for r, g, b, a in row:
            if a < BMP_MIN_ALPHA:
                c = BMP_KEY
            else:
                c = tuple(clamp8(e + (v - e) * a)
                          for v, e in zip((r, g, b), BMP_EDGE))
                if c == BMP_KEY:            # never punch a hole in the shape
                    c = (254, 0, 254)
            line += bytes((c[2], c[1], c[0]))   # BGR
        line += b"\0" * ((-len(line)) % 4)
        rows.append(bytes(line))
    pixels = b"".join(reversed(rows))          # bottom-up
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0,
                       14 + len(info))
    with open(path, "wb") as fh:
        fh.write(head + info + pixels)


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------


def balloon_info():
    blue_dark = (24, 78, 160)
    bubble = union(circle(8.0, 7.0, 6.5),
                   polygon([(4.0, 10.0), (7.5, 12.8), (2.2, 14.9)]))
    bubble = grow(bubble, 0.0)
    letter = union(circle(8.0, 3.9, 1.15),
                   box(7.0, 5.9, 9.0, 11.0, 0.3))
    return [
        (bubble, blue_dark),
        (grow(bubble, -0.9), vgrad(1.0, (94, 160, 236), 13.0, (38, 104, 200))),
        (letter, (255, 255, 255)),
    ]


def balloon_error():
    disc = circle(8.0, 8.0, 7.4)
    cross = union(capsule(5.2, 5.2, 10.8, 10.8, 1.05),
                  capsule(10.8, 5.2, 5.2, 10.8, 1.05))
    return [
        (disc, (150, 16, 16)),
        (grow(disc, -0.9), vgrad(1.0, (240, 88, 72), 15.0, (196, 28, 24))),
        (cross, (255, 255, 255)),
    ]


def balloon_warning():
    tri = grow(polygon([(8.0, 1.6), (15.0, 14.0), (1.0, 14.0)]), 0.7)
    mark = union(tapered(8.0, 5.2, 1.1, 8.0, 9.6, 0.75),
                 circle(8.0, 12.0, 1.05))
    return [
        (tri, (92, 66, 0)),
        (grow(tri, -1.0), vgrad(2.0, (255, 230, 90), 14.0, (246, 190, 20))),
        (mark, (0, 0, 0)),
    ]


def arrow_layers(down=False):
    arrow = grow(union(polygon([(10.0, 2.2), (17.6, 10.2), (2.4, 10.2)]),
                       box(6.8, 9.0, 13.2, 17.6, 0.6)), 0.5)
    if down:
        # Same arrow mirrored; the shading still comes from above.
        up = arrow
        arrow = lambda x, y: up(x, 20.0 - y)
    return [
        (arrow, (20, 70, 150)),
        (grow(arrow, -1.0), vgrad(2.0, (110, 175, 245), 18.0, (36, 106, 206))),
    ]


STEEL_EDGE = (52, 60, 74)
STEEL = vgrad(2.0, (232, 236, 242), 14.0, (140, 150, 166))


def scissors_layers(handle, handle_edge, spread=6.6, edge=0.8, blade_r=2.5):
    """Scissors in a 26 x 26 box pointing up: blades cross at a pivot, ring
    handles hang below.  Returned in 26-unit coordinates; placed() moves and
    scales them."""
    px, py = 13.0, 11.6
    tips = ((px + spread, 2.0), (px - spread, 2.0))
    rings = ((7.6, 19.9), (18.4, 19.9))
    layers = []
    # Back pair first (blade to the upper left, handle on the right), then
    # the front pair so its outline separates the two where they cross.
    for (tx, ty), (hx, hy) in ((tips[1], rings[1]), (tips[0], rings[0])):
        blade = tapered(px - (tx - px) * 0.2, py + 2.2, blade_r, tx, ty, 0.3)
        arm = tapered(px, py, 1.6, hx + (px - hx) * 0.2, hy - 3.0, 1.3)
        ring = subtract(ellipse(hx, hy, 4.3, 3.8), ellipse(hx, hy, 2.3, 1.8))
        grip = union(arm, ring)
        layers += [
            (grow(grip, edge), handle_edge),
            (grip, handle),
            (grow(blade, edge), STEEL_EDGE),
            (blade, STEEL),
        ]
    layers += [
        (circle(px, py, 1.2), STEEL_EDGE),
        (circle(px, py, 0.5), (220, 226, 234)),
    ]
    return layers


def placed(layers, s=1.0, dx=0.0, dy=0.0, angle=0.0, cx=0.0, cy=0.0):
    """place() for a whole list of layers, gradients included."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def move_colour(col):
        def g(x, y):
            x, y = x - dx - cx, y - dy - cy
            x, y = x * ca + y * sa, -x * sa + y * ca
            return col(x / s + cx, y / s + cy)
        return g

    return [(place(shape, s, dx, dy, angle, cx, cy),
             move_colour(col) if callable(col) else col)
            for shape, col in layers]


def program_icon_layers(size):
    """A sheet of paper cut in two along a dashed line by a pair of scissors:
    reads as "split & join" even at 16 px.  Drawn on a 256 grid and scaled;
    the smaller the size, the bolder the strokes and the fewer the details,
    so that every line stays at least a pixel wide."""
    small = size < 100
    tiny = size <= 32
    ink = (40, 58, 90)
    paper = (255, 255, 255)
    fold_fill = (210, 224, 242)
    text = (160, 184, 216)
    accent = (234, 82, 40)
    accent_dark = (156, 40, 14)

    pixel = 256.0 / size                 # grid units a pixel holds
    stroke = max(12 if small else 8, 1.3 * pixel) if tiny else (12 if small else 8)
    lw = max(16 if small else 10, 1.6 * pixel) if tiny else (16 if small else 10)
    cut_y = 128.0
    L = []

    # Upper piece carries the folded corner so the whole reads as a document.
    fold = 56 if tiny else 46
    # At the smallest sizes the pieces pull apart further, or their outlines
    # would close the gap the cut runs through.
    gap_grow = 10.0 if tiny else 0.0
    x0, x1, y0, y1 = 70.0, 214.0, 16.0, 108.0 - gap_grow
    top = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold),
                   (x1, y1), (x0, y1)])
    ear = polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)])
    piece = [
        (grow(top, stroke / 2 + 3), ink),
        (grow(top, 3 - stroke / 2), paper),
        (grow(ear, stroke / 2), ink),
        (grow(ear, 1 - stroke / 2), fold_fill),
    ]
    if size <= 16:
        rows = [(96, 58, 150)]
    elif tiny:
        rows = [(96, 50, 146), (96, 78, 184)]
    elif small:
        rows = [(92, 48, 150), (92, 80, 184)]
    else:
        rows = [(92, 42, 136), (92, 64, 170), (92, 86, 190)]
    piece += [(capsule(a, y, b, y, lw / 2), text) for a, y, b in rows]
    L += placed(piece, angle=-3.0, cx=142, cy=62, dy=-2)

    # Lower piece, turned the other way: the two halves are coming apart.
    y0, y1 = 148.0 + gap_grow, 240.0
    low = box(x0, y0, x1, y1)
    piece = [
        (grow(low, stroke / 2 + 3), ink),
        (grow(low, 3 - stroke / 2), paper),
    ]
    if size <= 16:
        rows = [(96, 200, 176)]
    elif tiny:
        rows = [(96, 186, 184), (96, 214, 150)]
    elif small:
        rows = [(92, 178, 176), (92, 210, 150)]
    else:
        rows = [(92, 174, 190), (92, 196, 176), (92, 218, 150)]
    piece += [(capsule(a, y, b, y, lw / 2), text) for a, y, b in rows]
    L += placed(piece, angle=3.0, cx=142, cy=194, dy=2)

    # Dashed cut line through the gap, starting where the blades end.
    if tiny:
        dash, gap, dw = 44, 28, max(10, 1.6 * pixel)
    elif small:
        dash, gap, dw = 26, 16, 10
    else:
        dash, gap, dw = 18, 11, 7
    x = 128.0
    while x < 248:
        L.append((capsule(x, cut_y, min(x + dash, 248), cut_y, dw / 2),
                  accent))
        x += dash + gap

    # Scissors on the left, turned to cut along the line.
    sc = scissors_layers(accent, accent_dark, spread=7.4,
                         edge=max(1.2, 0.9 * pixel / 4.6) if tiny else
                         (1.2 if small else 0.8), blade_r=2.8)
    L += placed(sc, s=4.6, angle=90.0, cx=13.0, cy=11.6,
                dx=62 - 13.0, dy=cut_y - 11.6)
    # Pull in a little so nothing touches the edge of the canvas.
    L = placed(L, s=0.94, cx=128.0, cy=128.0, dx=2.0, dy=-1.0)
    return placed(L, s=size / 256.0)


def draw_program_icon(size, path):
    # 4x4 is plenty at 256 px and keeps the run to a few seconds.
    img = render(size, size, program_icon_layers(size),
                 ss=4 if size > 100 else 8)
    write_png(path, img)


def main():
    if sys.argv[1:2] == ["--program-icon"] and len(sys.argv) > 3:
        folder = sys.argv[2]
        for size in (int(text) for text in sys.argv[3:]):
            draw_program_icon(size, os.path.join(folder, f"tavrin-{size}.png"))
        return
    jobs = [
        ("info.bmp", 16, balloon_info()),
        ("error.bmp", 16, balloon_error()),
        ("warning.bmp", 16, balloon_warning()),
        ("arrow_up.png", 20, arrow_layers()),
        ("arrow_down.png", 20, arrow_layers(down=True)),
        ("scissors.png", 26, scissors_layers((214, 40, 40), (120, 16, 16))),
        ("tavrin-48.png", 48, program_icon_layers(48)),
        ("tavrin.png", 256, program_icon_layers(256)),
    ]
    for name, size, layers in jobs:
        # 4x4 is plenty at 256 px and keeps the run to a few seconds.
        img = render(size, size, layers, ss=4 if size > 100 else 8)
        path = os.path.join(HERE, name)
        (write_bmp24 if name.endswith(".bmp") else write_png)(path, img)
        print("wrote", path)


if __name__ == "__main__":
    main()
