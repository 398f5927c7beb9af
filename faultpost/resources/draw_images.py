#!/usr/bin/env python3
"""Draws the program's icon (faultpost.ico) and hand cursor (hand.cur).

The images are kept in the tree; run this again only to change them.
"""
import struct
import sys
from pathlib import Path


def ico_file(images, cursor_hotspot=None):
    """images: list of (width, height, dib bytes, colour count, bit count)."""
    kind = 2 if cursor_hotspot else 1
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for w, h, dib, colours, bits in images:
        if cursor_hotspot:
            planes, bitcount = cursor_hotspot
        else:
            planes, bitcount = 1, bits
        out += struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, planes, bitcount, len(dib), offset)
        offset += len(dib)
    for image in images:
        out += image[2]
    return out


def mask_rows(width, height, transparent):
    """The AND mask, bottom-up, rows padded to 32 bits."""
    stride = ((width + 31) // 32) * 4
    data = b''
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if transparent(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        data += bytes(row)
    return data


def argb_icon(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); a 32-bit image with an AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            colour += bytes((b, g, r, a))
    mask = mask_rows(width, height, lambda x, y: pixel(x, y)[3] == 0)
    return (width, height, header + colour + mask, 0, 32)


def mono_cursor(width, height, kind):
    """kind(x, y) -> ' ' transparent, 'B' black, 'W' white."""
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 1, 0, 0, 0, 0, 2, 2)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    stride = ((width + 31) // 32) * 4
    xor = b''
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if kind(x, y) == 'W':
                row[x // 8] |= 0x80 >> (x % 8)
        xor += bytes(row)
    mask = mask_rows(width, height, lambda x, y: kind(x, y) == ' ')
    return (width, height, header + palette + xor + mask, 2, 1)


def in_round_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 0.5


def faultpost_pixel(size):
    s = size / 32.0

    def pixel(x, y):
        # Work in the 32-pixel design grid, sampling the pixel centre.
        u, v = (x + 0.5) / s, (y + 0.5) / s
        badge = (u - 22.5) ** 2 + (v - 22.5) ** 2
        if badge <= 8.5 ** 2:
            mark = (21.0 <= u <= 24.0) and (16.0 <= v <= 24.5 or 26.0 <= v <= 29.0)
            if mark:
                return (255, 255, 255, 255)
            if badge >= 7.6 ** 2:
                return (150, 40, 10, 255)
            return (230, 80, 20, 255)
        if in_round_rect(u, v, 3, 5, 26, 22, 2):
            edge = not in_round_rect(u, v, 4, 6, 25, 21, 1.5)
            if edge:
                return (60, 70, 90, 255)
            # The envelope's flap: two lines from the top corners to the middle.
            flap = abs((v - 6) - 0.55 * (u - 4)) < 0.8 and u <= 14.5 or \
                abs((v - 6) - 0.55 * (25 - u)) < 0.8 and u >= 14.5
            if flap:
                return (60, 70, 90, 255)
            return (235, 240, 250, 255)
        return (0, 0, 0, 0)
    return pixel


def hand_kind():
    shape = set()

    def rect(l, t, r, b):
        for yy in range(t, b + 1):
            for xx in range(l, r + 1):
                shape.add((xx, yy))
    rect(7, 0, 8, 0)      # fingertip, the hot spot (7, 0)
    rect(6, 1, 9, 14)     # raised index finger
    rect(10, 6, 13, 14)   # middle finger
    rect(14, 7, 17, 14)   # ring finger
    rect(18, 8, 20, 14)   # little finger
    rect(2, 11, 5, 15)    # thumb
    rect(3, 16, 6, 18)
    rect(5, 13, 20, 24)   # palm
    rect(7, 25, 18, 28)   # wrist
    separators = {(10, y) for y in range(6, 13)} | {(14, y) for y in range(7, 13)} | \
        {(18, y) for y in range(8, 13)}

    def kind(x, y):
        if (x, y) not in shape:
            return ' '
        if (x, y) in separators:
            return 'B'
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in shape:
                return 'B'
        return 'W'
    return kind


def main():
    here = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    icon = ico_file([argb_icon(32, 32, faultpost_pixel(32)), argb_icon(16, 16, faultpost_pixel(16))])
    (here / 'faultpost.ico').write_bytes(icon)
    cursor = ico_file([mono_cursor(32, 32, hand_kind())], cursor_hotspot=(7, 0))
    (here / 'hand.cur').write_bytes(cursor)


if __name__ == '__main__':
    main()
