#!/usr/bin/env python3
"""Writes the PNG files of tests/data/png.

valid/NAME.png comes with NAME.ink: one byte of inverted grey per pixel, top
row first, which is what the import must make of it, and NAME.dpi: the
resolution in dots per inch as decimal text. malformed/NAME.png must be
refused. import/ holds a PNG and a bitmap of the same pixels and resolution,
and a PNG one pixel wider than a tone image may be.

The rule: every sample becomes 8 bits (16-bit v as (v x 255 + 32767) / 65535,
1-, 2- and 4-bit v as v x 255 / largest), the grey of red, green and blue is
(19660 R + 33424 G + 12452 B) >> 16, ink is 255 - grey, and a pixel with
alpha a (8 bits) lies over white paper: ink x a / 255 rounded to nearest.
A tRNS colour key makes its pixels paper.

Only the Python standard library is used; the chunks are written by hand.
Run it from anywhere; it rewrites the folders (fuzz regressions kept in
malformed/ under names starting with "crash-" are left alone).
"""

import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "png")
SIGNATURE = b"\x89PNG\r\n\x1a\n"

GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
# Adam7: first column, first row, column step, row step of each pass.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]


def chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data)
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc & 0xFFFFFFFF)


def ihdr(width, height, depth, colour, interlace=0, compression=0, filter_method=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, compression,
                                      filter_method, interlace))


def phys(x, y, unit):
    return chunk(b"pHYs", struct.pack(">IIB", x, y, unit))


def to8(value, depth):
    if depth == 16:
        return (value * 255 + 32767) // 65535
    return value * 255 // ((1 << depth) - 1)


def grey_of(r, g, b):
    return (19660 * r + 33424 * g + 12452 * b) >> 16


def ink_of(r, g, b, a=255):
    return ((255 - grey_of(r, g, b)) * a + 127) // 255


def pack_row(samples, depth):
    """Samples of one row, as stored."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out = bytearray()
    per = 8 // depth
    for start in range(0, len(samples), per):
        byte = 0
        for i, s in enumerate(samples[start:start + per]):
            byte |= s << (8 - depth * (i + 1))
        out.append(byte)
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(row, previous, kind, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i] if previous else 0
        c = previous[i - bpp] if previous and i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - predictor) & 0xFF)
    return bytes(out)


def raw_data(rows, depth, channels, filters=True):
    """Filter bytes and rows of one (sub)image; filter types rotate."""
    bpp = max(1, depth * channels // 8)
    out = bytearray()
    previous = None
    for y, samples in enumerate(rows):
        row = pack_row(samples, depth)
        out += filtered(row, previous, (y % 5) if filters else 0, bpp)
        previous = row
    return bytes(out)


def image_data(pixels, depth, channels, interlace):
    """pixels: rows of pixels, each a tuple of samples."""
    height, width = len(pixels), len(pixels[0])
    flat = lambda rows: [[s for p in row for s in p] for row in rows]
    if not interlace:
        return raw_data(flat(pixels), depth, channels)
    out = b""
    for x0, y0, dx, dy in PASSES:
        rows = [[pixels[y][x] for x in range(x0, width, dx)] for y in range(y0, height, dy)]
        if rows and rows[0]:
            out += raw_data(flat(rows), depth, channels)
    return out


def png(width, height, depth, colour, pixels, interlace=0, extra=b"", before=b"", idat=None,
        split=1):
    """A whole file; extra chunks go before IDAT, before goes right after IHDR."""
    if idat is None:
        idat = zlib.compress(image_data(pixels, depth, CHANNELS[colour], interlace), 9)
    parts = [idat[i * len(idat) // split:(i + 1) * len(idat) // split] for i in range(split)]
    return (SIGNATURE + ihdr(width, height, depth, colour, interlace) + before + extra +
            b"".join(chunk(b"IDAT", p) for p in parts) + chunk(b"IEND", b""))


class Writer:
    def __init__(self):
        self.folders = {}
        for name in ("valid", "malformed", "import"):
            folder = os.path.join(ROOT, name)
            os.makedirs(folder, exist_ok=True)
            for entry in os.listdir(folder):
                if not entry.startswith("crash-"):
                    os.remove(os.path.join(folder, entry))
            self.folders[name] = folder

    def write(self, folder, name, data):
        with open(os.path.join(self.folders[folder], name), "wb") as f:
            f.write(data)

    def good(self, name, data, ink, dpi=0):
        self.write("valid", name + ".png", data)
        self.write("valid", name + ".ink", bytes(ink))
        self.write("valid", name + ".dpi", b"%d\n" % dpi)

    def bad(self, name, data):
        self.write("malformed", name + ".png", data)


def random_image(rng, width, height, depth, channels):
    top = (1 << depth) - 1
    return [[tuple(rng.randint(0, top) for _ in range(channels)) for _ in range(width)]
            for _ in range(height)]


def ink_plain(pixels, colour, depth, key=None, palette=None):
    """Expected ink of every pixel, top row first."""
    out = []
    for row in pixels:
        for p in row:
            if colour == PALETTE:
                r, g, b, a = palette[p[0]] if p[0] < len(palette) else (0, 0, 0, 255)
                out.append(ink_of(r, g, b, a))
                continue
            if key is not None and tuple(p) == tuple(key):
                out.append(0)
                continue
            s = [to8(v, depth) for v in p]
            if colour == GREY:
                out.append(ink_of(s[0], s[0], s[0]))
            elif colour == GREY_ALPHA:
                out.append(ink_of(s[0], s[0], s[0], s[1]))
            elif colour == RGB:
                out.append(ink_of(*s))
            else:
                out.append(ink_of(*s))
    return out


def plain(out, rng, name, width, height, depth, colour, interlace=0, key=None, extra=b"",
          dpi=0, split=1):
    pixels = random_image(rng, width, height, depth, CHANNELS[colour])
    trns = b""
    if key is not None:
        # Make sure some pixels carry the key.
        for y in range(0, height, 2):
            row = pixels[y]
            row[y % width] = tuple(key)
        trns = chunk(b"tRNS", b"".join(struct.pack(">H", k) for k in key))
    data = png(width, height, depth, colour, pixels, interlace, extra + trns, split=split)
    out.good(name, data, ink_plain(pixels, colour, depth, key), dpi)


def indexed(out, rng, name, width, height, depth, entries, alphas=0, interlace=0):
    colours = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(entries)]
    alpha = [rng.randrange(256) for _ in range(alphas)]
    if alphas:
        alpha[0] = 0
    palette = [c + ((alpha[i],) if i < alphas else (255,)) for i, c in enumerate(colours)]
    top = min(entries, 1 << depth) - 1
    pixels = [[(rng.randint(0, top),) for _ in range(width)] for _ in range(height)]
    extra = chunk(b"PLTE", b"".join(bytes(c) for c in colours))
    if alphas:
        extra += chunk(b"tRNS", bytes(alpha))
    data = png(width, height, depth, PALETTE, pixels, interlace, extra)
    out.good(name, data, ink_plain(pixels, PALETTE, depth, palette=palette))


def bitmap_24(width, height, rows, ppm):
    """A bottom-up 24-bit bitmap of rows of (r, g, b), top row first."""
    stride = (width * 3 + 3) // 4 * 4
    body = b""
    for row in reversed(rows):
        line = b"".join(bytes([b, g, r]) for r, g, b in row)
        body += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), ppm, ppm, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54) + info + body


def main():
    rng = random.Random(16)
    out = Writer()

    for depth in (1, 2, 4, 8, 16):
        plain(out, rng, "grey%d-37x5" % depth, 37, 5, depth, GREY)
    plain(out, rng, "grey1-1x4", 1, 4, 1, GREY)
    plain(out, rng, "grey2-3x3", 3, 3, 2, GREY)
    plain(out, rng, "grey4-3x2", 3, 2, 4, GREY)
    for depth in (8, 16):
        plain(out, rng, "grey-alpha%d-37x5" % depth, 37, 5, depth, GREY_ALPHA)
        plain(out, rng, "rgb%d-37x5" % depth, 37, 5, depth, RGB)
        plain(out, rng, "rgba%d-37x5" % depth, 37, 5, depth, RGBA)
    plain(out, rng, "rgb8-1x1", 1, 1, 8, RGB)
    plain(out, rng, "rgba16-3x2", 3, 2, 16, RGBA)
    plain(out, rng, "grey-alpha8-1x3", 1, 3, 8, GREY_ALPHA)
    for depth, entries in ((1, 2), (2, 4), (4, 16), (8, 256)):
        indexed(out, rng, "palette%d-37x5" % depth, 37, 5, depth, entries)
    indexed(out, rng, "palette4-3x3-short", 3, 3, 4, 5)
    indexed(out, rng, "palette8-37x5-trns", 37, 5, 8, 40, alphas=23)
    indexed(out, rng, "palette2-3x4-trns", 3, 4, 2, 4, alphas=4)
    # Colour keys.
    plain(out, rng, "grey8-37x5-key", 37, 5, 8, GREY, key=(77,))
    plain(out, rng, "grey2-37x5-key", 37, 5, 2, GREY, key=(1,))
    plain(out, rng, "grey16-37x5-key", 37, 5, 16, GREY, key=(4660,))
    plain(out, rng, "rgb8-37x5-key", 37, 5, 8, RGB, key=(10, 20, 30))
    plain(out, rng, "rgb16-37x5-key", 37, 5, 16, RGB, key=(1000, 2000, 3000))
    # Interlaced, with passes that are empty at small sizes.
    plain(out, rng, "grey1-37x19-interlaced", 37, 19, 1, GREY, interlace=1)
    plain(out, rng, "grey8-1x1-interlaced", 1, 1, 8, GREY, interlace=1)
    plain(out, rng, "rgb8-3x3-interlaced", 3, 3, 8, RGB, interlace=1)
    plain(out, rng, "rgba16-37x19-interlaced", 37, 19, 16, RGBA, interlace=1)
    plain(out, rng, "grey-alpha8-5x1-interlaced", 5, 1, 8, GREY_ALPHA, interlace=1)
    indexed(out, rng, "palette4-9x11-interlaced", 9, 11, 4, 16, alphas=3, interlace=1)
    # Resolution: metres count, an unknown unit does not.
    plain(out, rng, "phys-metre", 3, 2, 8, GREY, extra=phys(2835, 2835, 1), dpi=72)
    plain(out, rng, "phys-metre-600dpi", 3, 2, 8, GREY, extra=phys(23622, 23622, 1), dpi=600)
    plain(out, rng, "phys-unknown-unit", 3, 2, 8, GREY, extra=phys(2835, 2835, 0))
    # Image data over several chunks, and chunks the import skips.
    plain(out, rng, "rgb8-37x19-idat-split", 37, 19, 8, RGB, split=7)
    plain(out, rng, "grey8-3x3-text", 3, 3, 8, GREY,
          extra=chunk(b"tEXt", b"Comment\0made by hand") + chunk(b"gAMA", struct.pack(">I", 45455)))
    # Thumbnail limits and the widest tone image.
    plain(out, rng, "thumbnail-48x48", 48, 48, 8, GREY)
    plain(out, rng, "thumbnail-49x48", 49, 48, 8, GREY)
    wide = [[(x % 251,) for x in range(30000)]]
    out.good("grey8-30000x1", png(30000, 1, 8, GREY, wide), ink_plain(wide, GREY, 8))

    # Malformed.
    base_pixels = random_image(rng, 8, 8, 8, CHANNELS[RGB])
    base = png(8, 8, 8, RGB, base_pixels)
    ihdr_end = 8 + 25
    out.bad("empty", b"")
    out.bad("signature-only", SIGNATURE)
    out.bad("signature-cut", SIGNATURE[:5])
    out.bad("bad-signature", b"\x89PNG\r\n\x1a\x0a"[:7] + b"\x00" + base[8:])
    bad_crc = bytearray(base)
    bad_crc[ihdr_end - 1] ^= 1
    out.bad("ihdr-bad-crc", bytes(bad_crc))
    bad_crc = bytearray(base)
    bad_crc[-13] ^= 1  # last byte of the IDAT chunk's CRC
    out.bad("idat-bad-crc", bytes(bad_crc))
    out.bad("text-bad-crc", png(8, 8, 8, RGB, base_pixels,
                                extra=chunk(b"tEXt", b"a\0b", crc=1234)))
    bad_crc = bytearray(base)
    bad_crc[-1] ^= 1
    out.bad("iend-bad-crc", bytes(bad_crc))
    out.bad("cut-in-idat", base[:ihdr_end + 30])
    out.bad("cut-before-iend", base[:-12])
    data = zlib.compress(image_data(base_pixels, 8, 3, 0), 9)
    out.bad("idat-stream-cut", png(8, 8, 8, RGB, None, idat=data[:len(data) // 2]))
    out.bad("idat-no-stream-end", png(8, 8, 8, RGB, None, idat=data[:-4]))
    short = zlib.compress(image_data(base_pixels[:7], 8, 3, 0), 9)
    out.bad("rows-missing", png(8, 8, 8, RGB, None, idat=short))
    long_rows = zlib.compress(image_data(base_pixels + base_pixels[:1], 8, 3, 0), 9)
    out.bad("rows-extra", png(8, 8, 8, RGB, None, idat=long_rows))
    out.bad("no-idat", SIGNATURE + ihdr(8, 8, 8, RGB) + chunk(b"IEND", b""))
    out.bad("width-zero", png(0, 8, 8, RGB, None, idat=data))
    out.bad("height-zero", png(8, 0, 8, RGB, None, idat=data))
    out.bad("width-huge", png(0x80000000, 1, 8, GREY, None, idat=data))
    out.bad("depth-3", png(8, 8, 3, GREY, None, idat=data))
    out.bad("rgb-depth-4", png(8, 8, 4, RGB, None, idat=data))
    out.bad("colour-type-5", png(8, 8, 8, 5, None, idat=data))
    out.bad("interlace-2", SIGNATURE + ihdr(8, 8, 8, RGB, interlace=2) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))
    out.bad("palette-missing", png(8, 8, 8, PALETTE, [[(0,)] * 8] * 8))
    out.bad("palette-length-7", png(8, 8, 8, PALETTE, [[(0,)] * 8] * 8,
                                    extra=chunk(b"PLTE", b"\0" * 7)))
    # The format's order: a tRNS chunk follows PLTE when both are there, and
    # each comes once; decoders differ on files that break it.
    key = chunk(b"tRNS", struct.pack(">HHH", 10, 20, 30))
    suggested = chunk(b"PLTE", bytes([10, 20, 30, 0, 0, 0]))
    out.bad("trns-before-plte", png(8, 8, 8, RGB, base_pixels, extra=suggested, before=key))
    out.bad("plte-twice", png(8, 8, 8, RGB, base_pixels, extra=suggested + suggested))
    out.bad("trns-twice", png(8, 8, 8, RGB, base_pixels, extra=key + key))
    bad_filter = bytearray(image_data(base_pixels, 8, 3, 0))
    bad_filter[(8 * 3 + 1) * 3] = 5
    out.bad("filter-type-5", png(8, 8, 8, RGB, None, idat=zlib.compress(bytes(bad_filter))))
    out.bad("unknown-critical-chunk", png(8, 8, 8, RGB, base_pixels, extra=chunk(b"ABCD", b"")))
    out.bad("ihdr-not-first", SIGNATURE + chunk(b"tEXt", b"a\0b") + base[8:])
    out.bad("chunk-length-huge", base[:ihdr_end] + struct.pack(">I", 0x7FFFFFF0) + b"IDAT")
    # A decompression bomb: a few hundred bytes of file that inflate to far
    # more than the 16 x 16 pixels its header names.
    out.bad("bomb", png(16, 16, 8, GREY, None, idat=zlib.compress(b"\0" * (64 << 20), 9)))
    # Within the limits by its header, but the data lack nearly everything.
    out.bad("large-header-small-data", png(30000, 30000, 16, RGBA, None, idat=data))

    # The same picture as a PNG and as a 24-bit bitmap, at 72 dpi.
    rows = [[(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(13)]
            for _ in range(7)]
    out.write("import", "tile.png", png(13, 7, 8, RGB, rows, extra=phys(2835, 2835, 1)))
    out.write("import", "tile.bmp", bitmap_24(13, 7, rows, 2835))
    wider = [[(0,) for _ in range(30001)]]
    out.write("import", "wide-30001x1.png", png(30001, 1, 8, GREY, wider))


if __name__ == "__main__":
    main()
