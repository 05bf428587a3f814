#!/usr/bin/env python3
"""Draws the pictures of the framework's windows as PNG strips of square frames.

Each strip's top-left pixel is the mask colour (magenta).
dialogs.png, the dialogs and the field menu: fifteen 16 x 16 frames
  0 add            1 delete         2 ascending order   3 descending order   4 up
  5 down           6 clear          7 favourite         8 accept (tick)      9 remove
  10 AND node      11 OR node       12 condition        13 search            14 filter by value
grid.png, the grids' indicator and titles: seven 12 x 12 frames
  0 current row    1 being edited   2 being inserted    3 selected row       4 selected current row
  5 ascending      6 descending
navigator.png, the record navigator: five 12 x 12 frames: first, previous, next, last, refresh
toolbar.png, the record toolbar: eighteen 16 x 16 frames
  0 new            1 edit           2 delete            3 order              4 find
  5 find next      6 filter         7 remove filter     8 filter in force    9 field search
  10 post          11 cancel        12 find previous    13 view              14 print record
  15 print all     16 open          17 columns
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


ORANGE = (230, 120, 20)
PAPER = (250, 250, 240)


def triangle_right(c, ox, x, y, h, col):
    """A right-pointing triangle h rows high with its left edge at x, top at y."""
    half = h // 2
    for i in range(h):
        w = half - abs(i - half)
        c.line(ox + x, y + i, ox + x + w, y + i, col)


def triangle_left(c, ox, x, y, h, col):
    half = h // 2
    for i in range(h):
        w = half - abs(i - half)
        c.line(ox + x - w, y + i, ox + x, y + i, col)


def pencil(c, ox, oy, col):
    """A pencil from the lower left to the upper right, 10 pixels long."""
    for i in range(8):
        c.put(ox + 2 + i, oy + 9 - i, col)
        c.put(ox + 3 + i, oy + 9 - i, col)
        c.put(ox + 3 + i, oy + 10 - i, col)
    c.put(ox + 1, oy + 10, BLACK)
    c.put(ox + 2, oy + 10, BLACK)


def asterisk(c, ox, cx, cy, r, col):
    c.line(ox + cx - r, cy, ox + cx + r, cy, col)
    c.line(ox + cx, cy - r, ox + cx, cy + r, col)
    c.line(ox + cx - r + 1, cy - r + 1, ox + cx + r - 1, cy + r - 1, col)
    c.line(ox + cx - r + 1, cy + r - 1, ox + cx + r - 1, cy - r + 1, col)


def grid_strip():
    g = Canvas(12 * 7, 12)
    # 0 current row: a black triangle
    triangle_right(g, 0, 3, 2, 9, BLACK)
    # 1 being edited: a pencil
    pencil(g, 12, 0, BLUE)
    # 2 being inserted: an asterisk
    asterisk(g, 24, 5, 5, 3, BLACK)
    # 3 selected row: a tick
    thick(g, 36 + 1, 6, 36 + 4, 9, BLACK)
    thick(g, 36 + 4, 9, 36 + 9, 2, BLACK)
    # 4 selected current row: the triangle with a tick
    triangle_right(g, 48, 1, 3, 7, BLACK)
    thick(g, 48 + 5, 7, 48 + 6, 9, BLUE)
    thick(g, 48 + 6, 9, 48 + 9, 3, BLUE)
    # 5 ascending, 6 descending: triangles
    for i in range(4):
        g.line(60 + 5 - i, 4 + i, 60 + 6 + i, 4 + i, BLACK)
        g.line(72 + 5 - i, 7 - i, 72 + 6 + i, 7 - i, BLACK)
    return g


def navigator_strip():
    n = Canvas(12 * 5, 12)
    # first: a bar and a left triangle
    n.rect(2, 2, 3, 10, BLACK)
    triangle_left(n, 0, 9, 2, 9, BLACK)
    # previous
    triangle_left(n, 12, 8, 2, 9, BLACK)
    # next
    triangle_right(n, 24, 3, 2, 9, BLACK)
    # last
    triangle_right(n, 36, 2, 2, 9, BLACK)
    n.rect(36 + 8, 2, 36 + 9, 10, BLACK)
    # refresh: a circular arrow
    ox = 48
    for y in range(12):
        for x in range(12):
            d = math.hypot(x + 0.5 - 6, y + 0.5 - 6)
            a = math.degrees(math.atan2(6 - (y + 0.5), x + 0.5 - 6)) % 360
            if 3.0 <= d <= 4.6 and not (20 <= a <= 80):
                n.put(ox + x, y, BLUE)
    for i in range(4):
        n.line(ox + 7 + i, 1 + i, ox + 11, 1 + i, BLUE)
    return n


def sheet(c, ox, col=GREY):
    c.rect(ox + 2, 1, ox + 11, 14, PAPER)
    c.frame(ox + 2, 1, ox + 11, 14, col)
    for y in (4, 6, 8, 10):
        c.line(ox + 4, y, ox + 9, y, (170, 170, 170))


def magnifier(c, ox, cx, cy, col=BLUE):
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if 2.6 <= d <= 4.0:
                c.put(ox + x, y, col)
    thick(c, ox + int(cx + 2), int(cy + 3), ox + int(cx + 5), int(cy + 6), GREY)


def funnel(c, ox, col):
    for i in range(6):
        c.line(ox + 1 + i, 2 + i, ox + 14 - i, 2 + i, col)
    c.rect(ox + 6, 8, ox + 9, 13, col)


def printer(c, ox):
    c.rect(ox + 4, 1, ox + 11, 5, PAPER)
    c.frame(ox + 4, 1, ox + 11, 5, GREY)
    c.rect(ox + 1, 6, ox + 14, 11, (150, 150, 160))
    c.frame(ox + 1, 6, ox + 14, 11, BLACK)
    c.put(ox + 12, 8, GREEN)
    c.rect(ox + 4, 10, ox + 11, 14, PAPER)
    c.frame(ox + 4, 10, ox + 11, 14, GREY)


def toolbar_strip():
    t = Canvas(16 * 18, 16)
    # 0 new: a sheet with a green plus
    sheet(t, 0)
    t.rect(9, 8, 10, 15, GREEN)
    t.rect(6, 11, 13, 12, GREEN)
    # 1 edit: a sheet with a pencil
    sheet(t, 16)
    pencil(t, 16 + 3, 4, BLUE)
    # 2 delete: a sheet with a red cross
    sheet(t, 32)
    thick(t, 32 + 6, 7, 32 + 13, 14, RED)
    thick(t, 32 + 13, 7, 32 + 6, 14, RED)
    # 3 order
    order(t, 48, True)
    # 4 find
    magnifier(t, 64, 6.5, 6.5)
    # 5 find next: the magnifier and a green arrow to the right
    magnifier(t, 80, 5.5, 5.5)
    triangle_right(t, 80, 11, 9, 7, GREEN)
    # 6 filter
    funnel(t, 96, BLUE)
    # 7 remove filter: the funnel with a red cross
    funnel(t, 112, BLUE)
    thick(t, 112 + 8, 9, 112 + 13, 14, RED)
    thick(t, 112 + 13, 9, 112 + 8, 14, RED)
    # 8 filter in force: an orange funnel
    funnel(t, 128, ORANGE)
    t.frame(128 + 6, 8, 128 + 9, 13, RED)
    # 9 field search: a column with a magnifier
    ox = 144
    t.rect(ox + 1, 1, ox + 6, 14, PAPER)
    t.frame(ox + 1, 1, ox + 6, 14, GREY)
    t.rect(ox + 1, 1, ox + 6, 3, (180, 200, 180))
    magnifier(t, ox, 10.0, 7.0)
    # 10 post: a green tick
    thick(t, 160 + 2, 8, 160 + 6, 12, GREEN)
    thick(t, 160 + 6, 12, 160 + 13, 3, GREEN)
    # 11 cancel: a red cross
    thick(t, 176 + 3, 3, 176 + 12, 12, RED)
    thick(t, 176 + 12, 3, 176 + 3, 12, RED)
    # 12 find previous: the magnifier and a green arrow to the left
    magnifier(t, 192, 8.5, 5.5)
    triangle_left(t, 192, 4, 9, 7, GREEN)
    # 13 view: an eye
    ox = 208
    for y in range(16):
        for x in range(16):
            dx, dy = (x + 0.5 - 8) / 7.0, (y + 0.5 - 8) / 4.0
            if dx * dx + dy * dy <= 1.0:
                t.put(ox + x, y, PAPER)
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            if d <= 2.6:
                t.put(ox + x, y, BLUE)
            if d <= 1.2:
                t.put(ox + x, y, BLACK)
    for x in range(1, 15):
        h = 4.0 * math.sqrt(max(0.0, 1 - ((x + 0.5 - 8) / 7.0) ** 2))
        t.put(ox + x, round(8 - h), BLACK)
        t.put(ox + x, round(8 + h) - 1, BLACK)
    # 14 print record: a printer
    printer(t, 224)
    # 15 print all: a printer with a stack of sheets behind it
    ox = 240
    t.rect(ox + 6, 0, ox + 13, 4, PAPER)
    t.frame(ox + 6, 0, ox + 13, 4, GREY)
    printer(t, ox)
    # 16 open: a yellow folder
    ox = 256
    t.rect(ox + 1, 3, ox + 6, 4, GOLD)
    t.rect(ox + 1, 5, ox + 14, 13, GOLD)
    t.frame(ox + 1, 5, ox + 14, 13, (150, 110, 10))
    t.line(ox + 3, 8, ox + 14, 8, (150, 110, 10))
    # 17 columns: a table with a header and three columns
    ox = 272
    t.rect(ox + 1, 2, ox + 14, 13, PAPER)
    t.frame(ox + 1, 2, ox + 14, 13, GREY)
    t.rect(ox + 2, 3, ox + 13, 5, (180, 200, 180))
    for x in (5, 10):
        t.line(ox + x, 2, ox + x, 13, GREY)
    return t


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
    grid_strip().save(os.path.join(here, 'grid.png'))
    navigator_strip().save(os.path.join(here, 'navigator.png'))
    toolbar_strip().save(os.path.join(here, 'toolbar.png'))


if __name__ == '__main__':
    main()
