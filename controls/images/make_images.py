#!/usr/bin/env python3
"""Draws the controls' built-in pictures as PNG strips of square frames.

Each strip's top-left pixel is the mask colour (magenta); LoadImageStrip makes it transparent.
  moon.png     eight 32 x 32 frames of the work window's moon, waxing and waning
  buttons.png  five 16 x 16 edit-button pictures: procedure, pick-up list, date, money, time
Run it from anywhere; it writes beside itself.
"""
import math
import os
import struct
import zlib

MASK = (255, 0, 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[MASK for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in self.px)
        def chunk(tag, data):
            return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def moon(c, ox, phase):
    """phase 0..7: the lit part of a disc, from a thin crescent to full and back."""
    r = 13.5
    cx, cy = ox + 16, 16
    lit = (250, 210, 60)
    dark = (70, 80, 110)
    rim = (40, 40, 60)
    # Terminator: x position (relative, -r..r) of the shadow's edge; the lit side turns with the phase.
    k = math.cos(math.pi * (phase + 0.5) / 4.0)
    for y in range(32):
        for x in range(ox, ox + 32):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            if d > r + 0.5:
                continue
            if d > r - 0.7:
                c.put(x, y, rim)
                continue
            half = math.sqrt(max(r * r - dy * dy, 0.0))
            edge = k * half
            on = dx > edge if phase < 4 else dx < -edge
            c.put(x, y, lit if on else dark)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    m = Canvas(32 * 8, 32)
    for i in range(8):
        moon(m, 32 * i, i)
    m.save(os.path.join(here, 'moon.png'))

    b = Canvas(16 * 5, 16)
    black = (0, 0, 0)
    # 0: procedure, three dots
    for x in (4, 8, 12):
        b.rect(x - 1, 10, x, 11, black)
    # 1: pick-up list, a down-pointing triangle
    ox = 16
    for i in range(4):
        b.line(ox + 4 + i, 6 + i, ox + 11 - i, 6 + i, black)
    # 2: date, a calendar leaf with a red header
    ox = 32
    b.rect(ox + 2, 3, ox + 13, 13, (255, 255, 255))
    b.frame(ox + 2, 3, ox + 13, 13, black)
    b.rect(ox + 3, 4, ox + 12, 5, (200, 30, 30))
    for y in (8, 11):
        for x in (4, 7, 10):
            b.rect(ox + x, y, ox + x + 1, y, black)
    # 3: money, a coin with a rouble sign
    ox = 48
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if d <= 6.5:
                b.put(ox + x, y, (120, 90, 10) if d > 5.5 else (240, 200, 60))
    b.line(ox + 7, 4, ox + 7, 11, black)
    b.line(ox + 7, 4, ox + 9, 4, black)
    b.put(ox + 10, 5, black)
    b.put(ox + 10, 6, black)
    b.line(ox + 7, 7, ox + 9, 7, black)
    b.line(ox + 5, 9, ox + 9, 9, black)
    # 4: time, a clock face
    ox = 64
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if d <= 6.5:
                b.put(ox + x, y, black if d > 5.5 else (255, 255, 255))
    b.line(ox + 8, 8, ox + 8, 4, black)
    b.line(ox + 8, 8, ox + 11, 8, black)
    b.save(os.path.join(here, 'buttons.png'))


if __name__ == '__main__':
    main()
