#!/usr/bin/env python3
"""Draws the demo host's icon (brenvar.ico): a green circuit board with
copper tracks and pads. The image is kept in the tree; run this again only
to change it."""
import struct
import sys
from pathlib import Path


def icon_image(size):
    s = size / 32.0
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''
    opaque = []
    for y in reversed(range(size)):
        for x in range(size):
            u, v = (x + 0.5) / s, (y + 0.5) / s
            r, g, b, a = 0, 0, 0, 0
            if 2 <= u <= 30 and 4 <= v <= 28:
                r, g, b, a = 0, 120, 60, 255          # the board
                if u < 3 or u > 29 or v < 5 or v > 27:
                    r, g, b = 0, 70, 35               # its edge
                track = (abs(v - 10) < 1.0 and 6 <= u <= 20) or (abs(u - 20) < 1.0 and 10 <= v <= 22) or \
                    (abs(v - 22) < 1.0 and 12 <= u <= 26)
                if track:
                    r, g, b = 210, 150, 40            # copper
                for cx, cy in ((6, 10), (12, 22), (26, 22), (24, 8)):
                    if (u - cx) ** 2 + (v - cy) ** 2 <= 2.6 ** 2:
                        r, g, b = 240, 210, 90        # pads
            colour += bytes((b, g, r, a))
            opaque.append(a != 0)
    stride = ((size + 31) // 32) * 4
    mask = b''
    for row in range(size):
        bits = bytearray(stride)
        for x in range(size):
            if not opaque[row * size + x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    here = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    images = [icon_image(32), icon_image(16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    (here / 'brenvar.ico').write_bytes(out)


if __name__ == '__main__':
    main()
