#!/usr/bin/env python3
"""Writes the bitmap files of tests/data/bmp.

valid/NAME.bmp comes with NAME.rgb (red, green, blue per pixel) and NAME.ink
(one byte of inverted grey per pixel), both top row first, which is what the
reader must make of it. malformed/NAME.bmp must be refused.

Pixels with alpha lie over white paper: ink is (255 - grey) x alpha / largest
alpha and each colour channel 255 - (255 - value) x alpha / largest alpha,
both rounded to nearest.

Run it from anywhere; it rewrites both folders (fuzz regressions kept in
malformed/ under names starting with "crash-" are left alone).
"""

import os
import random
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "bmp")

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
PAPER = None  # pixels that run codes skip


def grey(colour):
    r, g, b = colour
    return (19660 * r + 33424 * g + 12452 * b) >> 16


def over_paper(ink, alpha, most):
    return (ink * alpha + most // 2) // most


def stretch(value, maximum):
    return (value * 255 + maximum // 2) // maximum


def file_header(total, offset, magic=b"BM"):
    return magic + struct.pack("<IHHI", total, 0, 0, offset)


def info_header(width, height, bits, compression=0, colours_used=0, size=40, planes=1,
                ppm=2835, masks=()):
    head = struct.pack("<IiiHHIIiiII", size, width, height, planes, bits, compression, 0, ppm,
                       ppm, colours_used, 0)
    extra = b"".join(struct.pack("<I", m) for m in masks)
    if size > 40:
        extra = extra.ljust(size - 40, b"\0")
        return head + extra
    return head


def core_header(width, height, bits, planes=1):
    return struct.pack("<IHHHH", 12, width, height, planes, bits)


def table(colours, entry=4):
    out = b""
    for r, g, b in colours:
        out += bytes([b, g, r]) + (b"\0" if entry == 4 else b"")
    return out


def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def pack_indices(row, bits):
    out = bytearray()
    per = 8 // bits
    for start in range(0, len(row), per):
        byte = 0
        for i, index in enumerate(row[start:start + per]):
            byte |= index << (8 - bits * (i + 1))
        out.append(byte)
    return bytes(out)


def stored(rows, top_down=False):
    """Rows in file order from rows given top first."""
    return rows if top_down else list(reversed(rows))


def bitmap(header, colour_table, pixels, gap=b"", offset=None, magic=b"BM"):
    start = 14 + len(header) + len(colour_table) + len(gap)
    if offset is None:
        offset = start
    body = header + colour_table + gap + pixels
    return file_header(14 + len(body), offset, magic) + body


class Writer:
    def __init__(self):
        self.valid = os.path.join(ROOT, "valid")
        self.malformed = os.path.join(ROOT, "malformed")
        for folder in (self.valid, self.malformed):
            os.makedirs(folder, exist_ok=True)
            for name in os.listdir(folder):
                if not name.startswith("crash-"):
                    os.remove(os.path.join(folder, name))

    def good(self, name, data, picture):
        """picture: rows top first of (r, g, b), (r, g, b, alpha, largest
        alpha) or PAPER."""
        rgb = bytearray()
        ink = bytearray()
        for row in picture:
            for colour in row:
                colour = WHITE if colour is PAPER else colour
                alpha, most = (colour[3], colour[4]) if len(colour) == 5 else (1, 1)
                colour = colour[:3]
                rgb += bytes(255 - over_paper(255 - c, alpha, most) for c in colour)
                ink.append(over_paper(255 - grey(colour), alpha, most))
        with open(os.path.join(self.valid, name + ".bmp"), "wb") as f:
            f.write(data)
        with open(os.path.join(self.valid, name + ".rgb"), "wb") as f:
            f.write(rgb)
        with open(os.path.join(self.valid, name + ".ink"), "wb") as f:
            f.write(ink)

    def bad(self, name, data):
        with open(os.path.join(self.malformed, name + ".bmp"), "wb") as f:
            f.write(data)


def random_colours(rng, count):
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(count)]


def indexed(rng, out, name, width, height, bits, colours_used=0, table_entries=None,
            max_index=None, top_down=False, size=40, offset="auto", core=False):
    """An indexed bitmap; indices past the entries the file holds are black."""
    entries = table_entries if table_entries is not None else (colours_used or 1 << bits)
    palette = random_colours(rng, entries)
    if bits == 1 and table_entries is None:
        palette = [BLACK, WHITE]
    top = max_index if max_index is not None else min(entries, 1 << bits)
    rows = [[rng.randrange(top) for _ in range(width)] for _ in range(height)]
    pixels = b"".join(pad4(pack_indices(r, bits) if bits < 8 else bytes(r))
                      for r in stored(rows, top_down))
    if core:
        header = core_header(width, height, bits)
        colour_table = table(palette, 3)
    else:
        header = info_header(width, -height if top_down else height, bits,
                             colours_used=colours_used, size=size)
        colour_table = table(palette)
    data = bitmap(header, colour_table, pixels, offset=None if offset == "auto" else offset)
    readable = palette[:min(entries, 256)]
    picture = [[readable[i] if i < len(readable) else BLACK for i in row] for row in rows]
    out.good(name, data, picture)


def true_colour(rng, out, name, width, height, top_down=False, gap=b"", size=40, core=False):
    rows = [random_colours(rng, width) for _ in range(height)]
    pixels = b"".join(pad4(b"".join(bytes([b, g, r]) for r, g, b in row))
                      for row in stored(rows, top_down))
    if core:
        header = core_header(width, height, 24)
    else:
        header = info_header(width, -height if top_down else height, 24, size=size)
    out.good(name, bitmap(header, b"", pixels, gap=gap), rows)


def masked(rng, out, name, width, height, bits, masks, compression, size=40, alpha=None):
    """16- or 32-bit pixels; compression 0 uses the default masks. An alpha
    mask is stored after the colour masks."""
    trailing = () if alpha is None else (alpha,)
    rows = [[rng.randrange(1 << bits) for _ in range(width)] for _ in range(height)]
    fmt = "<H" if bits == 16 else "<I"
    pixels = b"".join(pad4(b"".join(struct.pack(fmt, v) for v in row)) for row in stored(rows))
    if size == 40:
        header = info_header(width, height, bits, compression)
        after = b"".join(struct.pack("<I", m) for m in tuple(masks) + tuple(trailing))
        if compression == 0:
            after = b""
    else:
        header = info_header(width, height, bits, compression, size=size,
                             masks=tuple(masks) + tuple(trailing))
        after = b""

    def channel(value, mask):
        if mask == 0:
            return 0
        shift = (mask & -mask).bit_length() - 1
        return stretch((value & mask) >> shift, mask >> shift)

    def pixel(value):
        colour = tuple(channel(value, m) for m in masks)
        if not alpha or compression == 0:
            return colour
        shift = (alpha & -alpha).bit_length() - 1
        return colour + ((value & alpha) >> shift, alpha >> shift)

    picture = [[pixel(v) for v in row] for row in rows]
    out.good(name, bitmap(header + after, b"", pixels), picture)


def run_length(out, name, width, height, bits, palette, codes, top_down=False):
    """codes: list of ("run", n, value) / ("literal", [indices]) / ("eol",) /
    ("delta", dx, dy) / ("eob",). The picture follows the codes' meaning."""
    data = bytearray()
    picture = [[PAPER] * width for _ in range(height)]
    x = y = 0  # y counts stored rows

    def put(indices):
        nonlocal x
        for index in indices:
            if x < width and y < height:
                row = y if top_down else height - 1 - y
                picture[row][x] = palette[index] if index < len(palette) else BLACK
            x += 1

    for code in codes:
        kind = code[0]
        if kind == "run":
            n, value = code[1], code[2]
            data += bytes([n, value])
            if bits == 8:
                put([value] * n)
            else:
                put([value >> 4 if i % 2 == 0 else value & 15 for i in range(n)])
        elif kind == "literal":
            indices = code[1]
            if bits == 8:
                body = bytes(indices)
            else:
                body = pack_indices(indices + [0] * (len(indices) % 2), 4)
            data += bytes([0, len(indices)]) + body + b"\0" * (len(body) % 2)
            put(indices)
        elif kind == "eol":
            data += b"\0\0"
            x, y = 0, y + 1
        elif kind == "delta":
            data += bytes([0, 2, code[1], code[2]])
            x, y = x + code[1], y + code[2]
        elif kind == "eob":
            data += b"\0\1"
    compression = 1 if bits == 8 else 2
    header = info_header(width, -height if top_down else height, bits, compression,
                         colours_used=len(palette))
    return bitmap(header, table(palette), bytes(data)), picture


def main():
    rng = random.Random(20261212)
    out = Writer()

    # Indexed pixels, odd widths and colour tables.
    indexed(rng, out, "1bit-w1", 1, 3, 1)
    indexed(rng, out, "1bit-w37", 37, 5, 1)
    indexed(rng, out, "1bit-colours-w9", 9, 2, 1, table_entries=2)
    indexed(rng, out, "2bit-w5", 5, 3, 2)
    indexed(rng, out, "4bit-w3", 3, 4, 4)
    indexed(rng, out, "4bit-w5", 5, 3, 4)
    indexed(rng, out, "4bit-three-colours", 5, 2, 4, colours_used=3, max_index=16)
    indexed(rng, out, "8bit-w37", 37, 4, 8)
    indexed(rng, out, "8bit-clrused16", 5, 3, 8, colours_used=16)
    indexed(rng, out, "8bit-clrused300", 6, 3, 8, colours_used=300, max_index=256)
    indexed(rng, out, "8bit-index-past-table", 7, 3, 8, colours_used=4, max_index=12)
    indexed(rng, out, "8bit-top-down", 3, 4, 8, top_down=True)
    indexed(rng, out, "8bit-v5-header", 5, 2, 8, size=124)
    indexed(rng, out, "8bit-offbits-zero", 5, 2, 8, offset=0)
    # A header that leaves biClrUsed 0 but stores only 16 entries; the pixel
    # offset tells where the table really ends.
    indexed(rng, out, "8bit-short-table", 5, 3, 8, table_entries=16, max_index=20)
    indexed(rng, out, "core-1bit", 11, 2, 1, core=True)
    indexed(rng, out, "core-8bit", 5, 3, 8, core=True)

    # A 1-bit row whose bits alternate, and the four grey anchors.
    header = info_header(8, 1, 1, colours_used=2)
    out.good("1bit-pattern",
             bitmap(header, table([BLACK, WHITE]), pad4(bytes([0x5A]))),
             [[WHITE if (0x5A >> (7 - i)) & 1 else BLACK for i in range(8)]])
    primaries = [WHITE, (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    out.good("24bit-primaries",
             bitmap(info_header(4, 1, 24), b"",
                    pad4(b"".join(bytes([b, g, r]) for r, g, b in primaries))),
             [primaries])

    # True colour.
    for width, height in ((1, 2), (3, 3), (5, 2), (37, 3)):
        true_colour(rng, out, "24bit-w%d" % width, width, height)
    true_colour(rng, out, "24bit-top-down", 5, 3, top_down=True)
    true_colour(rng, out, "24bit-gap", 3, 2, gap=b"\x11" * 7)
    true_colour(rng, out, "24bit-v4-header", 3, 2, size=108)
    true_colour(rng, out, "core-24bit", 3, 2, core=True)
    masked(rng, out, "16bit-555", 5, 3, 16, (0x7C00, 0x03E0, 0x001F), 0)
    masked(rng, out, "16bit-565", 3, 2, 16, (0xF800, 0x07E0, 0x001F), 3)
    masked(rng, out, "16bit-444", 3, 2, 16, (0x0F00, 0x00F0, 0x000F), 3)
    masked(rng, out, "16bit-v5-565", 5, 2, 16, (0xF800, 0x07E0, 0x001F), 3, size=124)
    masked(rng, out, "32bit-bgrx", 3, 2, 32, (0xFF0000, 0x00FF00, 0x0000FF), 0)
    masked(rng, out, "32bit-10bit", 3, 2, 32, (0x3FF00000, 0x000FFC00, 0x000003FF), 3)
    masked(rng, out, "32bit-rgba", 2, 2, 32, (0xFF000000, 0x00FF0000, 0x0000FF00), 6,
           alpha=0xFF)
    masked(rng, out, "32bit-no-green", 2, 2, 32, (0xFF0000, 0, 0xFF), 3)

    # Run-length encoding.
    palette = random_colours(rng, 12)
    data, picture = run_length(out, "rle8", 7, 5, 8, palette, [
        ("run", 3, 1), ("literal", [2, 3, 4]), ("eol",),
        ("literal", [5, 6, 7, 8, 9, 10, 11]), ("eol",),
        ("delta", 2, 1), ("run", 2, 3), ("eol",),
        ("run", 9, 4), ("eol",),  # runs past the right edge stop there
        ("run", 1, 20), ("literal", [0, 21, 5]), ("eob",),  # indices past the table
    ])
    out.good("rle8", data, picture)
    data, picture = run_length(out, "rle8-early-end", 4, 4, 8, palette, [
        ("run", 4, 2), ("eol",), ("run", 2, 5), ("eob",),
    ])
    out.good("rle8-early-end", data, picture)
    data, picture = run_length(out, "rle8-top-down", 3, 3, 8, palette, [
        ("run", 3, 1), ("eol",), ("delta", 1, 1), ("run", 1, 7), ("eob",),
    ], top_down=True)
    out.good("rle8-top-down", data, picture)
    palette4 = random_colours(rng, 16)
    data, picture = run_length(out, "rle4", 9, 4, 4, palette4, [
        ("run", 5, 0x1F), ("literal", [2, 3, 4]), ("eol",),
        ("delta", 3, 0), ("literal", [9, 8, 7, 6, 5]), ("eol",),
        ("delta", 0, 1), ("run", 9, 0xAB), ("eob",),
    ])
    out.good("rle4", data, picture)

    # Refused files.
    good24 = bitmap(info_header(3, 2, 24), b"", pad4(b"\x10" * 9) * 2)
    out.bad("magic-ba", b"BA" + good24[2:])
    out.bad("two-bytes", b"BM")
    out.bad("cut-in-info-header", good24[:30])
    out.bad("header-size-20", bitmap(struct.pack("<IiiHHII", 20, 3, 2, 1, 24, 0, 0), b"",
                                     pad4(b"\0" * 9) * 2))
    for name, args in (("width-zero", (0, 2, 24)), ("width-negative", (-3, 2, 24)),
                       ("height-zero", (3, 0, 24)), ("height-min", (3, -2 ** 31, 24)),
                       ("bits-7", (3, 2, 7)), ("bits-64", (3, 2, 64)), ("bits-0", (3, 2, 0))):
        out.bad(name, bitmap(info_header(*args), b"", b"\0" * 64))
    out.bad("planes-2", bitmap(info_header(3, 2, 24, planes=2), b"", pad4(b"\0" * 9) * 2))
    out.bad("jpeg", bitmap(info_header(3, 2, 0, 4), b"", b"\xff\xd8\xff\xe0" + b"\0" * 60))
    out.bad("png", bitmap(info_header(3, 2, 0, 5), b"", b"\x89PNG\r\n\x1a\n" + b"\0" * 60))
    out.bad("jpeg-24bit", bitmap(info_header(3, 2, 24, 4), b"", b"\0" * 64))
    out.bad("rle8-with-4bit", bitmap(info_header(3, 2, 4, 1), table([BLACK] * 16), b"\0\1"))
    out.bad("rle4-with-8bit", bitmap(info_header(3, 2, 8, 2), table([BLACK] * 256), b"\0\1"))
    out.bad("bitfields-24bit", bitmap(info_header(3, 2, 24, 3) + b"\0" * 12, b"", b"\0" * 64))
    out.bad("mask-gaps", bitmap(info_header(2, 2, 16, 3) + struct.pack("<III", 0xF00F, 0xF0, 0),
                                b"", b"\0" * 8))
    out.bad("mask-past-16-bits", bitmap(info_header(2, 2, 16, 3) +
                                        struct.pack("<III", 0x1F0000, 0x7E0, 0x1F), b"", b"\0" * 8))
    out.bad("masks-missing", bitmap(info_header(2, 2, 16, 3), b"", b"")[:58])
    out.bad("rows-cut", good24[:-4])  # a pixel byte of the last row lost
    out.bad("no-rows", bitmap(info_header(3, 2, 24), b"", b""))
    out.bad("table-cut", bitmap(info_header(4, 2, 8), table(random_colours(rng, 100)), b""))
    out.bad("offbits-past-end", file_header(70, 4096) + info_header(1, 1, 24) + b"\0" * 4)
    out.bad("absurd-size", bitmap(info_header(30001, 30001, 24), b"", b"\0" * 64))
    out.bad("huge-1bit", bitmap(info_header(2 ** 31 - 1, 1, 1), table([BLACK, WHITE]), b"\0" * 64))
    out.bad("width-times-height", bitmap(info_header(2 ** 30, 2 ** 30, 32), b"", b"\0" * 64))
    out.bad("core-32bit", bitmap(core_header(2, 2, 32), b"", b"\0" * 16))
    rle, _ = run_length(out, "", 4, 3, 8, palette, [("run", 4, 1), ("eol",), ("run", 4, 2)])
    out.bad("rle8-no-end", rle)  # stops between codes with a row to go
    out.bad("rle8-cut-in-code", rle[:-1])
    rle, _ = run_length(out, "", 6, 2, 8, palette, [("literal", [1, 2, 3, 4, 5, 6]), ("eob",)])
    out.bad("rle8-cut-in-literal", rle[:-5])
    rle, _ = run_length(out, "", 4, 3, 8, palette, [("delta", 1, 1), ("eob",)])
    out.bad("rle8-cut-in-delta", rle[:-3])
    out.bad("rle8-absurd-size", bitmap(info_header(60000, 60000, 8, 1), table([BLACK] * 256),
                                        b"\0\1"))

    more(out)
    return 0


def more(out):
    """Samples added later, from their own random numbers so that the ones
    above stay as they were."""
    rng = random.Random(12)
    # Writers that leave out the padding of the last stored row.
    for name, bits, width in (("24bit-last-row-unpadded", 24, 3), ("8bit-last-row-unpadded", 8, 5),
                              ("1bit-last-row-unpadded", 1, 9)):
        if bits == 24:
            picture = [random_colours(rng, width) for _ in range(3)]
            data = b"".join(pad4(b"".join(bytes([b, g, r]) for r, g, b in row))
                            for row in stored(picture))
            header, colour_table = info_header(width, 3, 24), b""
        else:
            palette = random_colours(rng, 1 << bits)
            indices = [[rng.randrange(1 << bits) for _ in range(width)] for _ in range(3)]
            data = b"".join(pad4(pack_indices(r, bits) if bits < 8 else bytes(r))
                            for r in stored(indices))
            header, colour_table = info_header(width, 3, bits), table(palette)
            picture = [[palette[i] for i in row] for row in indices]
        used = (width * bits + 7) // 8
        data = data[:len(data) - (-used % 4)]
        out.good(name, bitmap(header, colour_table, data), picture)
        out.bad(name.replace("unpadded", "cut"), bitmap(header, colour_table, data[:-1]))

    argb = (0xFF0000, 0x00FF00, 0x0000FF)
    masked(rng, out, "32bit-alpha", 5, 3, 32, argb, 6, alpha=0xFF000000)
    masked(rng, out, "32bit-v5-alpha", 3, 2, 32, argb, 3, size=124, alpha=0xFF000000)
    masked(rng, out, "32bit-v4-alpha", 3, 2, 32, argb, 3, size=108, alpha=0xFF000000)
    masked(rng, out, "16bit-4444", 3, 3, 16, (0x0F00, 0x00F0, 0x000F), 3, size=124,
           alpha=0xF000)
    masked(rng, out, "16bit-1555", 5, 2, 16, (0x7C00, 0x03E0, 0x001F), 6, alpha=0x8000)
    # Plain 32-bit pixels whose fourth byte is set: it is no alpha there.
    rows = [[(rng.randrange(1, 256) << 24) | rng.randrange(1 << 24) for _ in range(3)]
            for _ in range(2)]
    pixels = b"".join(struct.pack("<I", v) for row in stored(rows) for v in row)
    out.good("32bit-fourth-byte", bitmap(info_header(3, 2, 32), b"", pixels),
             [[(v >> 16 & 255, v >> 8 & 255, v & 255) for v in row] for row in rows])


if __name__ == "__main__":
    sys.exit(main())
