#!/usr/bin/env python3
"""Writes the program's icons: res/program.ico (32x32 and 16x16, 16 colours) and res/tray.ico
(16x16, 256 colours). Each shows a navy triangle pointing right on a yellow square; every pixel
is opaque. Run on demand (python3 tools/make_icons.py); the output is kept in the repository.
"""
import os
import struct
import sys

# The standard 16-colour palette, in its usual order, as (red, green, blue).
STANDARD_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY = STANDARD_16.index((0, 0, 128))
YELLOW = STANDARD_16.index((255, 255, 0))


def triangle(size):
    """Rows of palette indices, top row first: navy from column `left` to the row's tip."""
    if size == 32:
        top, bottom, left, first_tip = 4, 27, 6, 7
    elif size == 16:
        top, bottom, left, first_tip = 2, 13, 3, 3
    else:
        raise ValueError(size)
    rows = []
    for r in range(size):
        row = [YELLOW] * size
        if top <= r <= bottom:
            tip = first_tip + 2 * min(r - top, bottom - r)
            for c in range(left, tip + 1):
                row[c] = NAVY
        rows.append(row)
    return rows


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def pack_row(indices, bits):
    out = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(indices), per_byte):
        value = 0
        for i, index in enumerate(indices[start:start + per_byte]):
            value |= index << ((per_byte - 1 - i) * bits)
        out.append(value)
    return bytes(out)


def icon_image(size, bits):
    """One icon image: BITMAPINFOHEADER (height doubled), palette, colour rows and an empty mask,
    both bottom-up."""
    colours = 1 << bits
    palette = STANDARD_16 + [(0, 0, 0)] * (colours - len(STANDARD_16))
    colour_stride, mask_stride = stride(size, bits), stride(size, 1)
    image_size = (colour_stride + mask_stride) * size
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, bits, 0, image_size, 0, 0, 0, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    rows = triangle(size)
    colour = b''.join(pack_row(row, bits).ljust(colour_stride, b'\0') for row in reversed(rows))
    mask = bytes(mask_stride * size)
    return header + table + colour + mask


def ico(images):
    """An .ico file of (size, bits) images."""
    blobs = [icon_image(size, bits) for size, bits in images]
    offset = 6 + 16 * len(images)
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    for (size, bits), blob in zip(images, blobs):
        colour_count = (1 << bits) if bits < 8 else 0
        out += struct.pack('<BBBBHHII', size, size, colour_count, 0, 1, bits, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res')
    outputs = {
        'program.ico': [(32, 4), (16, 4)],
        'tray.ico': [(16, 8)],
    }
    for name, images in outputs.items():
        path = os.path.normpath(os.path.join(res, name))
        with open(path, 'wb') as f:
            f.write(ico(images))
        print(path)
    return 0


if __name__ == '__main__':
    sys.exit(main())
