#!/usr/bin/env python3
"""Turns the text pixel art in art/ into Windows cursor (.cur) and icon (.ico)
files for the resource compiler.

    make-art.py cursor PICTURE.txt OUT.cur
    make-art.py icon PICTURE.txt OUT.ico

A picture is 32 rows of 32 characters. Lines starting with "#" are comments;
"hotspot X Y" gives a cursor's hot spot; "colour C RRGGBB" names an icon
colour. Cursor characters: "." transparent, "X" black, "o" white, "~" the
inverted screen. Icon characters: "." transparent, any named colour.
"""
import struct
import sys

SIZE = 32


def read_picture(path):
    hotspot = (0, 0)
    colours = {}
    rows = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            words = line.split()
            if words[0] == "hotspot" and len(words) == 3:
                hotspot = (int(words[1]), int(words[2]))
            elif words[0] == "colour" and len(words) == 3 and len(words[1]) == 1:
                colours[words[1]] = int(words[2], 16)
            elif len(line) == SIZE:
                rows.append(line)
            else:
                sys.exit(f"{path}:{number}: a row must be {SIZE} characters")
    if len(rows) != SIZE:
        sys.exit(f"{path}: {len(rows)} rows instead of {SIZE}")
    return hotspot, colours, rows


def bit_rows(rows, test):
    """One-bit rows, bottom-up, each padded to 4 bytes (32 pixels already are)."""
    out = bytearray()
    for row in reversed(rows):
        value = 0
        for x, char in enumerate(row):
            if test(char):
                value |= 1 << (31 - x)
        out += struct.pack(">I", value)
    return bytes(out)


def info_header(bit_count, image_size, colours_used):
    # Height counts both masks, as icon resources store them.
    return struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, bit_count, 0, image_size,
                       0, 0, colours_used, 0)


def container(kind, hotspot_or_format, width_height_colours, image):
    # kind 2 is a cursor (the entry holds the hot spot), 1 an icon (planes and bits).
    a, b = hotspot_or_format
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, width_height_colours, 0, a, b, len(image), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + image


def make_cursor(path):
    hotspot, _, rows = read_picture(path)
    allowed = set(".Xo~")
    for row in rows:
        if not set(row) <= allowed:
            sys.exit(f"{path}: cursor pixels are . X o ~")
    xor_mask = bit_rows(rows, lambda c: c in "o~")
    and_mask = bit_rows(rows, lambda c: c in ".~")
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = info_header(1, len(xor_mask) + len(and_mask), 2) + palette + xor_mask + and_mask
    return container(2, hotspot, 2, image)


def make_icon(path):
    _, colours, rows = read_picture(path)
    names = sorted(colours)
    if len(names) > 16:
        sys.exit(f"{path}: at most 16 colours")
    index = {name: i for i, name in enumerate(names)}
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(0, SIZE, 2):
            pair = []
            for char in row[x:x + 2]:
                if char != "." and char not in index:
                    sys.exit(f"{path}: colour {char!r} is not named")
                pair.append(index.get(char, 0))
            pixels.append(pair[0] << 4 | pair[1])
    and_mask = bit_rows(rows, lambda c: c == ".")
    palette = b"".join(struct.pack("<I", colours[name]) for name in names)
    palette += bytes(4 * (16 - len(names)))
    image = info_header(4, len(pixels) + len(and_mask), 16) + palette + bytes(pixels) + and_mask
    return container(1, (1, 4), 16, image)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("cursor", "icon"):
        sys.exit(__doc__)
    data = make_cursor(sys.argv[2]) if sys.argv[1] == "cursor" else make_icon(sys.argv[2])
    with open(sys.argv[3], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
