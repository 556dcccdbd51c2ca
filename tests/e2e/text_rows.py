#!/usr/bin/env python3
"""Reads a binary greyscale PGM (P5, 8 bits) from stdin, a screenshot of dark text on a light
face such as a menu, and prints how many rows of text it shows.

A row of text is a band of at least MIN_TEXT_HEIGHT consecutive pixel rows that hold a dark
pixel; thinner bands, such as a menu's separator line, are not text."""
import re
import sys

# Below this grey level a pixel counts as ink.
DARK = 128
# A menu's separator is one or two pixels high; the smallest legible text is taller than this.
MIN_TEXT_HEIGHT = 4


# White space between the header's fields may hold comments.
_GAP = rb"\s+(?:#[^\n]*\n\s*)*"
# The magic number, width, height and largest grey level; one white-space byte ends the header.
HEADER = re.compile(rb"P5" + _GAP + rb"(\d+)" + _GAP + rb"(\d+)" + _GAP + rb"(\d+)\s")


def read_pgm(data: bytes):
    header = HEADER.match(data)
    if header is None or int(header.group(3)) > 255:
        raise ValueError("not an 8-bit binary PGM")
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end():header.end() + width * height]
    if len(pixels) != width * height:
        raise ValueError("PGM pixel data cut short")
    return width, height, pixels


def text_rows(width: int, height: int, pixels: bytes) -> int:
    rows = 0
    band = 0
    for y in range(height + 1):
        inked = y < height and min(pixels[y * width:(y + 1) * width]) < DARK
        if inked:
            band += 1
            continue
        if band >= MIN_TEXT_HEIGHT:
            rows += 1
        band = 0
    return rows


def main() -> int:
    print(text_rows(*read_pgm(sys.stdin.buffer.read())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
