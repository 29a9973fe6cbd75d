#!/usr/bin/env python3
"""Draws the program icon, a taped parcel, and writes it as a .ico file.

Usage: make_icon.py OUTPUT.ico

Six images, 16 to 256 pixels, each an uncompressed 32-bit bitmap (colour
with alpha) followed by its 1-bit mask, as the shell and LoadIcon expect
from an icon without PNG images. Only the standard library is used, so the
build needs nothing beyond python3.
"""

import struct
import sys

SIZES = (16, 32, 48, 64, 128, 256)

# The box in a unit square, y pointing down: the corners of the top face
# (back, right, front, left) and the height of the side faces.
BACK = (0.50, 0.10)
RIGHT = (0.92, 0.29)
FRONT = (0.50, 0.48)
LEFT = (0.08, 0.29)
HEIGHT = 0.44


def below(point):
    return (point[0], point[1] + HEIGHT)


def along(origin, first, a, second, b):
    """origin + a * first + b * second, where first and second are vectors."""
    return (origin[0] + a * first[0] + b * second[0], origin[1] + a * first[1] + b * second[1])


def minus(p, q):
    return (p[0] - q[0], p[1] - q[1])


def rgba(hex_colour, alpha=1.0):
    value = int(hex_colour.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha)


def convex_polygon(points):
    """Inside test for a convex polygon given in either winding."""

    def inside(x, y):
        sign = 0
        for i, (ax, ay) in enumerate(points):
            bx, by = points[(i + 1) % len(points)]
            cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            if cross != 0:
                if sign == 0:
                    sign = 1 if cross > 0 else -1
                elif (cross > 0) != (sign > 0):
                    return False
        return True

    return inside


def ellipse(centre, radii):
    cx, cy = centre
    rx, ry = radii

    def inside(x, y):
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0

    return inside


def stroke(start, end, width):
    """Inside test for a line segment drawn with the given width."""
    ax, ay = start
    bx, by = end
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    half2 = (width / 2.0) ** 2

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = min(1.0, max(0.0, t))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half2

    return inside


def scene(size):
    """The layers of the picture, bottom first, as (inside test, colour)."""
    top_a = minus(BACK, LEFT)   # along the top face towards the back
    top_b = minus(FRONT, LEFT)  # along the top face towards the front
    side_a = minus(RIGHT, FRONT)
    down = (0.0, HEIGHT)

    layers = [
        (ellipse((0.52, 0.90), (0.42, 0.07)), rgba("#000000", 0.22)),
        (convex_polygon([LEFT, FRONT, below(FRONT), below(LEFT)]), rgba("#C98A43")),
        (convex_polygon([FRONT, RIGHT, below(RIGHT), below(FRONT)]), rgba("#A96C2C")),
        (convex_polygon([BACK, RIGHT, FRONT, LEFT]), rgba("#E2AD66")),
        # Packing tape over the flaps' seam and down the right-hand side.
        (convex_polygon([along(LEFT, top_a, 0.42, top_b, 0.0), along(LEFT, top_a, 0.58, top_b, 0.0),
                         along(LEFT, top_a, 0.58, top_b, 1.0), along(LEFT, top_a, 0.42, top_b, 1.0)]),
         rgba("#F3DCA4")),
        (convex_polygon([along(FRONT, side_a, 0.42, down, 0.0), along(FRONT, side_a, 0.58, down, 0.0),
                         along(FRONT, side_a, 0.58, down, 0.62), along(FRONT, side_a, 0.42, down, 0.62)]),
         rgba("#D4B472")),
    ]

    # The address label only reads at the larger sizes.
    if size >= 48:
        layers.append((convex_polygon([along(LEFT, top_b, 0.16, down, 0.42), along(LEFT, top_b, 0.64, down, 0.42),
                                       along(LEFT, top_b, 0.64, down, 0.80), along(LEFT, top_b, 0.16, down, 0.80)]),
                       rgba("#FAF6EC")))
    if size >= 64:
        for t, end in ((0.54, 0.56), (0.63, 0.50), (0.71, 0.44)):
            layers.append((stroke(along(LEFT, top_b, 0.24, down, t), along(LEFT, top_b, end, down, t), 0.022),
                           rgba("#6B6259")))

    line = max(1.0 / size, 0.018)
    outline = rgba("#5B3912")
    for start, end in ((BACK, RIGHT), (RIGHT, below(RIGHT)), (below(RIGHT), below(FRONT)),
                       (below(FRONT), below(LEFT)), (below(LEFT), LEFT), (LEFT, BACK),
                       (LEFT, FRONT), (FRONT, RIGHT), (FRONT, below(FRONT))):
        layers.append((stroke(start, end, line), outline))
    return layers


def sample(layers, x, y):
    """Premultiplied colour of the picture at one point."""
    r = g = b = a = 0.0
    for inside, (cr, cg, cb, ca) in layers:
        if inside(x, y):
            r = cr * ca + r * (1.0 - ca)
            g = cg * ca + g * (1.0 - ca)
            b = cb * ca + b * (1.0 - ca)
            a = ca + a * (1.0 - ca)
    return (r, g, b, a)


def render(size):
    """Rows of (r, g, b, a) bytes, top row first, straight alpha.

    Pixels whose corners and centre agree take that colour; the others,
    along the edges, are averaged over a grid of samples.
    """
    layers = scene(size)
    grid = 4 if size <= 64 else 3
    corners = [[sample(layers, i / size, j / size) for i in range(size + 1)] for j in range(size + 1)]
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            centre = sample(layers, (i + 0.5) / size, (j + 0.5) / size)
            if corners[j][i] == corners[j][i + 1] == corners[j + 1][i] == corners[j + 1][i + 1] == centre:
                colour = centre
            else:
                total = [0.0, 0.0, 0.0, 0.0]
                for sj in range(grid):
                    for si in range(grid):
                        s = sample(layers, (i + (si + 0.5) / grid) / size, (j + (sj + 0.5) / grid) / size)
                        for k in range(4):
                            total[k] += s[k]
                colour = tuple(t / (grid * grid) for t in total)
            row.append(unpremultiply(colour))
        rows.append(row)
    return rows


def unpremultiply(colour):
    r, g, b, a = colour
    if a <= 0.0:
        return (0, 0, 0, 0)
    return tuple(min(255, int(round(v / a * 255.0))) for v in (r, g, b)) + (int(round(a * 255.0)),)


def icon_image(size):
    """One image as stored in an icon: header, BGRA rows and the AND mask,
    both bottom row first."""
    rows = render(size)
    mask_stride = ((size + 31) // 32) * 4
    colour_bytes = bytearray()
    mask_bytes = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            colour_bytes += bytes((b, g, r, a))
        mask_row = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:  # transparent where the picture has nothing
                mask_row[i // 8] |= 0x80 >> (i % 8)
        mask_bytes += mask_row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour_bytes) + len(mask_bytes), 0, 0, 0, 0)
    return header + bytes(colour_bytes) + bytes(mask_bytes)


def icon_file(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256 in the directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    images = [(size, icon_image(size)) for size in SIZES]
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file(images))


if __name__ == "__main__":
    main()
