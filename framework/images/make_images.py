#!/usr/bin/env python3
"""Draws the pictures of the framework's dialogs and field menu as one PNG strip.

dialogs.png: fifteen 16 x 16 frames, the top-left pixel the mask colour (magenta):
  0 add            1 delete         2 ascending order   3 descending order   4 up
  5 down           6 clear          7 favourite         8 accept (tick)      9 remove
  10 AND node      11 OR node       12 condition        13 search            14 filter by value
Run it from anywhere; it writes beside itself. The drawing helpers are the controls' own.
"""
import math
import os
import sys

sys.dont_write_bytecode = True

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', '..', 'controls', 'images'))
from make_images import Canvas  # noqa: E402

BLACK = (0, 0, 0)
GREEN = (20, 140, 40)
RED = (200, 30, 30)
BLUE = (30, 70, 170)
GREY = (110, 110, 110)
GOLD = (230, 170, 20)
WHITE = (255, 255, 255)


def thick(c, x0, y0, x1, y1, col):
    c.line(x0, y0, x1, y1, col)
    c.line(x0 + 1, y0, x1 + 1, y1, col)


def arrow(c, ox, up, col, shaft=True):
    """A vertical arrow: a triangle head and, when asked, a shaft."""
    for i in range(5):
        y = 3 + i if up else 12 - i
        c.line(ox + 8 - i, y, ox + 7 + i, y, col)
    if shaft:
        c.rect(ox + 6, 8 if up else 3, ox + 9, 12 if up else 7, col)


def order(c, ox, ascending):
    """Bars growing downward (ascending) or upward, with an arrow beside them."""
    for i, w in enumerate((2, 4, 6, 8)):
        y = 3 + i * 3
        width = w if ascending else 10 - w
        c.rect(ox + 1, y, ox + width, y + 1, BLUE)
    col = GREEN
    if ascending:
        c.line(ox + 13, 3, ox + 13, 12, col)
        for i in range(3):
            c.line(ox + 13 - i, 12 - i, ox + 13 + i, 12 - i, col)
    else:
        c.line(ox + 13, 3, ox + 13, 12, col)
        for i in range(3):
            c.line(ox + 13 - i, 3 + i, ox + 13 + i, 3 + i, col)


def node(c, ox, text_col, letters):
    c.rect(ox + 1, 2, ox + 14, 13, WHITE)
    c.frame(ox + 1, 2, ox + 14, 13, text_col)
    letters(c, ox)


def main():
    s = Canvas(16 * 15, 16)
    # 0 add: a green plus
    s.rect(7, 3, 8, 12, GREEN)
    s.rect(3, 7, 12, 8, GREEN)
    # 1 delete: a red cross
    ox = 16
    thick(s, ox + 3, 3, ox + 11, 12, RED)
    thick(s, ox + 11, 3, ox + 3, 12, RED)
    # 2, 3 ascending and descending order
    order(s, 32, True)
    order(s, 48, False)
    # 4, 5 up and down
    arrow(s, 64, True, BLUE)
    arrow(s, 80, False, BLUE)
    # 6 clear: a sheet with a red cross
    ox = 96
    s.rect(ox + 2, 1, ox + 11, 14, WHITE)
    s.frame(ox + 2, 1, ox + 11, 14, GREY)
    for y in (4, 6, 8):
        s.line(ox + 4, y, ox + 9, y, GREY)
    thick(s, ox + 8, 9, ox + 13, 14, RED)
    thick(s, ox + 13, 9, ox + 8, 14, RED)
    # 7 favourite: a gold star
    ox = 112
    pts = []
    for k in range(10):
        r = 7 if k % 2 == 0 else 3
        a = math.pi / 2 + k * math.pi / 5
        pts.append((7.5 + r * math.cos(a), 8.0 - r * math.sin(a)))
    for y in range(16):
        for x in range(16):
            px, py = x + 0.5, y + 0.5
            inside = False
            for i in range(10):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % 10]
                if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                    inside = not inside
            if inside:
                s.put(ox + x, y, GOLD)
    # 8 accept: a green tick
    ox = 128
    thick(s, ox + 2, 8, ox + 5, 11, GREEN)
    thick(s, ox + 5, 11, ox + 12, 4, GREEN)
    # 9 remove: a red minus
    s.rect(144 + 3, 7, 144 + 12, 8, RED)

    # 10 AND node: "И" in a box; 11 OR node: "ИЛИ" made small; 12 condition: "="
    def letter_i(c, ox, x, col):
        c.line(ox + x, 5, ox + x, 10, col)
        c.line(ox + x + 3, 5, ox + x + 3, 10, col)
        c.line(ox + x, 10, ox + x + 3, 5, col)

    node(s, 160, BLUE, lambda c, ox: letter_i(c, ox, 6, BLUE))

    def or_letters(c, ox):
        letter_i(c, ox, 2, GREEN)
        c.line(ox + 7, 10, ox + 8, 5, GREEN)
        c.line(ox + 8, 5, ox + 9, 5, GREEN)
        c.line(ox + 9, 5, ox + 9, 10, GREEN)
        letter_i(c, ox, 10, GREEN)

    node(s, 176, GREEN, or_letters)
    ox = 192
    s.rect(ox + 3, 5, ox + 12, 6, BLACK)
    s.rect(ox + 3, 9, ox + 12, 10, BLACK)
    # 13 search: a magnifier
    ox = 208
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 6.5, y + 0.5 - 6.5)
            if 3.3 <= d <= 4.8:
                s.put(ox + x, y, BLUE)
    thick(s, ox + 9, 10, ox + 13, 14, GREY)
    # 14 filter: a funnel
    ox = 224
    for i in range(6):
        s.line(ox + 1 + i, 2 + i, ox + 14 - i, 2 + i, BLUE)
    s.rect(ox + 6, 8, ox + 9, 13, BLUE)
    s.save(os.path.join(here, 'dialogs.png'))


if __name__ == '__main__':
    main()
