#!/usr/bin/env python3
"""Writes the tone data files of tests/data/tdt.

valid/NAME.tdt are small whole files, one per kind of image item (filtered
bytes of one and three bytes per pixel, one bit per pixel, stored transposed,
a thumbnail, an empty image); every reader must read them. hostile/NAME.tdt
must be refused from their image fields, before anything is inflated.

Run it from anywhere; it rewrites both folders.
"""

import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "tdt")
MAGIC = b"ToneData"


def chunk(item, kind, payload):
    return struct.pack(">IIHHI", 16, item, 0, kind, len(payload)) + payload


def integer(item, value):
    return chunk(item, 3, struct.pack(">i", value))


def text(item, data):
    return chunk(item, 2, struct.pack(">I", len(data)) + data)


def image(item, width, height, k, stream, transposed=0, encoding=2):
    fields = struct.pack(">IIIHHI", width, height, k, transposed, encoding, len(stream))
    return chunk(item, 1, fields + stream)


def filtered(width, height, k, seed):
    """Rows of filter type 1 (none) and 2 (left), alternately."""
    rows = b""
    for y in range(height):
        raw = bytes((seed + 37 * x + 11 * y) % 256 for x in range(width * k))
        if y % 2 == 0:
            rows += b"\x01" + raw
        else:
            rows += b"\x02" + bytes((raw[i] - (raw[i - k] if i >= k else 0)) % 256
                                     for i in range(len(raw)))
    return zlib.compress(rows, 9)


def bits(width, height):
    rows = b""
    for y in range(height):
        row = bytearray((width + 7) // 8)
        for x in range(width):
            if (x + y) % 3 == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        rows += bytes(row)
    return zlib.compress(rows, 9)


def write(folder, name, items):
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    with open(os.path.join(ROOT, folder, name + ".tdt"), "wb") as f:
        f.write(MAGIC + b"".join(items))


def main():
    tone_kind = integer(121, 2)
    write("valid", "smallest", [integer(121, 1)])
    write("valid", "grey", [image(111, 5, 3, 1, filtered(5, 3, 1, 7)),
                            text(113, b"info"), integer(123, 3), tone_kind,
                            integer(125, 327680), integer(126, 5 << 16), integer(127, 3 << 16)])
    write("valid", "colour", [image(111, 4, 2, 3, filtered(4, 2, 3, 1)), tone_kind])
    write("valid", "bits", [image(111, 9, 3, 1, bits(9, 3), encoding=3), tone_kind])
    write("valid", "transposed", [image(111, 6, 2, 1, filtered(6, 2, 1, 3), transposed=1),
                                  tone_kind])
    write("valid", "thumbnail", [image(111, 3, 3, 1, filtered(3, 3, 1, 5)),
                                 image(112, 3, 2, 1, filtered(3, 2, 1, 9)), tone_kind])
    write("valid", "empty", [chunk(111, 1, b""), tone_kind])

    # Sides that overflow 32-bit products: every size must be checked first.
    write("hostile", "overflow", [image(111, 0xFFFFFFFF, 0xFFFFFFFF, 1, zlib.compress(b"\x01\x00"))])
    # Beyond the largest tone image, thumbnail and pixel size this program
    # writes, each with rows that inflate properly.
    write("hostile", "wide", [image(111, 30001, 1, 1, bits(30001, 1), encoding=3), tone_kind])
    write("hostile", "thumbnail", [image(112, 49, 49, 1, bits(49, 49), encoding=3), tone_kind])
    write("hostile", "pixelbytes", [image(111, 2, 2, 4, filtered(2, 2, 4, 0)), tone_kind])
    # A tall image whose row count does not fit 32-bit byte counts.
    write("hostile", "tall", [image(111, 1, 1073742824, 1, zlib.compress(b"\x01\x00"))])


if __name__ == "__main__":
    main()
