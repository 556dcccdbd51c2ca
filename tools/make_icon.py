#!/usr/bin/env python3
"""Draws the program's icon file: the sun of the tray's own icon (src/tray/application_icon.cpp),
at the sizes Windows picks from for the Explorer, the task bar and the title bar; or one PNG of
it, for the Linux desktop's icon theme.

Usage: make_icon.py OUTPUT.ico
       make_icon.py --png SIZE OUTPUT.png

Needs only the standard library, so the Windows build can run it on any host. The small sizes are
stored as 32-bit bitmaps, which every Windows version reads; 256 pixels as PNG, which Windows
expects at that size and which keeps the file small.
"""

import math
import struct
import sys
import zlib

# The same picture as the tray's application icon, so that both look alike.
SUN_RGB = (0xFF, 0xC0, 0x20)
DISC_RADIUS = 0.22
RAY_START = 0.34
RAY_END = 0.47
RAY_HALF_WIDTH = 0.07
SAMPLES_PER_SIDE = 4

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
# Windows reads icons of this size and above only as PNG.
PNG_FROM_SIZE = 256

_DIAGONAL = math.sqrt(0.5)
RAYS = ((1, 0), (0, 1), (-1, 0), (0, -1),
        (_DIAGONAL, _DIAGONAL), (-_DIAGONAL, _DIAGONAL),
        (_DIAGONAL, -_DIAGONAL), (-_DIAGONAL, -_DIAGONAL))


def inside_sun(x, y):
    """(x, y) relative to the centre, in units of the picture's side."""
    if math.hypot(x, y) <= DISC_RADIUS:
        return True
    for rx, ry in RAYS:
        along = x * rx + y * ry
        across = abs(x * ry - y * rx)
        if RAY_START <= along <= RAY_END and across <= RAY_HALF_WIDTH:
            return True
    return False


def draw_alpha(size):
    """Row-major alpha values, top row first: the share of samples inside the sun."""
    samples = SAMPLES_PER_SIDE * SAMPLES_PER_SIDE
    offsets = [(s + 0.5) / SAMPLES_PER_SIDE for s in range(SAMPLES_PER_SIDE)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            inside = sum(inside_sun((px + ox - size / 2) / size, (py + oy - size / 2) / size)
                         for oy in offsets for ox in offsets)
            row.append(inside * 255 // samples)
        rows.append(row)
    return rows


def bitmap_image(size, alpha):
    """A 32-bit icon bitmap: header of twice the height (colour and mask), rows bottom-up."""
    mask_stride = (size + 31) // 32 * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + mask_stride * size, 0, 0, 0, 0)
    red, green, blue = SUN_RGB
    colour = bytearray()
    mask = bytearray()
    for row in reversed(alpha):
        bits = bytearray(mask_stride)
        for x, a in enumerate(row):
            colour += bytes((blue, green, red, a)) if a else bytes(4)
            if not a:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_image(size, alpha):
    red, green, blue = SUN_RGB
    raw = bytearray()
    for row in alpha:
        raw.append(0)  # filter type None
        for a in row:
            raw += bytes((red, green, blue, a)) if a else bytes(4)
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) +
            png_chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + png_chunk(b'IEND', b''))


def icon_file(sizes):
    images = []
    for size in sizes:
        alpha = draw_alpha(size)
        images.append(png_image(size, alpha) if size >= PNG_FROM_SIZE
                      else bitmap_image(size, alpha))
    directory = struct.pack('<HHH', 0, 1, len(sizes))
    offset = len(directory) + 16 * len(sizes)
    entries = b''
    for size, image in zip(sizes, images):
        side = size % 256  # 0 stands for 256
        entries += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b''.join(images)


def main():
    if len(sys.argv) == 2:
        path, data = sys.argv[1], icon_file(SIZES)
    elif len(sys.argv) == 4 and sys.argv[1] == '--png' and sys.argv[2].isdigit():
        size = int(sys.argv[2])
        path, data = sys.argv[3], png_image(size, draw_alpha(size))
    else:
        sys.exit(__doc__)
    with open(path, 'wb') as out:
        out.write(data)


if __name__ == '__main__':
    main()
