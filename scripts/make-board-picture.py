#!/usr/bin/env python3
"""Writes demo/VORNBRD.ANS, the board picture the door draws the live board over.

The picture is CP437 ANSI, 80 columns, rows 1 to 21 only (row 22 is the prompt line,
row 23 the door's "Hit RETURN", rows 24-25 the operator's status rows), and no line
reaches column 80, so the local console never wraps. Its free cells follow the door's
geometry: dice boxes at columns 3-11, rows 2-6 and 7-11; board halves at columns 27-49
and 55-78, rows 3-19; the bar at 50-54; the OFF letters at column 23; the borne-off
counts on row 20 at columns 4-5 and 11-12. The letters A..X that name the points in
move entry stand above and below each point's checkers.
"""
import os

ESC = "\x1b"
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)


def colour(fg, bg, bright=False):
    return f"{ESC}[0;{30 + [0, 4, 2, 6, 1, 5, 3, 7][fg]};{40 + [0, 4, 2, 6, 1, 5, 3, 7][bg]}{';1' if bright else ''}m"


def point_column(p):
    if p <= 6:
        return 4 * p + 23
    if p <= 12:
        return 4 * p + 27
    if p <= 18:
        return 127 - 4 * p
    return 123 - 4 * p


class Row:
    """One screen row as (character, colour) cells, columns 1..79."""

    def __init__(self):
        self.cells = [(" ", colour(GREY, BLACK))] * 79

    def put(self, column, text, attr):
        for i, ch in enumerate(text):
            self.cells[column - 1 + i] = (ch, attr)

    def bytes(self):
        # Trailing black blanks are left out: the cleared screen already shows them.
        cells = list(self.cells)
        while cells and cells[-1] == (" ", colour(GREY, BLACK)):
            cells.pop()
        out, current = "", None
        for ch, attr in cells:
            if attr != current:
                out += attr
                current = attr
            out += ch
        return out


FRAME = colour(BLUE, BLACK, True)
BOARD = colour(GREY, GREY)
BAR = colour(CYAN, BLUE, True)
LETTER = colour(BROWN, BLACK, True)
LABEL = colour(CYAN, BLACK, False)
TITLE = colour(BROWN, BLACK, True)
DIE_FRAME = colour(GREY, BLACK, True)
DIE_FACE = colour(GREY, GREY)

rows = [Row() for _ in range(21)]


def row(n):
    return rows[n - 1]


row(1).put(2, "Tavorell - SN", TITLE)
for p in range(13, 25):
    row(1).put(point_column(p) + 1, chr(64 + p), LETTER)
    row(21).put(point_column(25 - p) + 1, chr(64 + 25 - p), LETTER)

# The two dice boxes; their faces are painted by the door during a turn.
for top in (2, 7):
    row(top).put(3, "\xc9" + "\xcd" * 7 + "\xbb", DIE_FRAME)
    for r in range(top + 1, top + 4):
        row(r).put(3, "\xba", DIE_FRAME)
        row(r).put(4, " " * 7, DIE_FACE)
        row(r).put(11, "\xba", DIE_FRAME)
    row(top + 4).put(3, "\xc8" + "\xcd" * 7 + "\xbc", DIE_FRAME)

row(10).put(21, "Cube", LABEL)
row(13).put(3, "- versus -", LABEL)
row(18).put(2, "Borne off", LABEL)
row(19).put(4, "P1", LABEL)
row(19).put(11, "P2", LABEL)

# The board: frame, two halves, the bar between them.
row(2).put(26, "\xc9" + "\xcd" * 23 + "\xcb" + "\xcd" * 3 + "\xcb" + "\xcd" * 24 + "\xbb", FRAME)
for r in range(3, 20):
    row(r).put(26, "\xba", FRAME)
    row(r).put(27, " " * 23, BOARD)
    row(r).put(50, "\xba", FRAME)
    row(r).put(51, "\xb0" * 3, BAR)
    row(r).put(54, "\xba", FRAME)
    row(r).put(55, " " * 24, BOARD)
    row(r).put(79, "\xba", FRAME)
row(11).put(51, "BAR", BAR)
row(20).put(26, "\xc8" + "\xcd" * 23 + "\xca" + "\xcd" * 3 + "\xca" + "\xcd" * 24 + "\xbc", FRAME)

text = "\r\n".join(r.bytes() for r in rows) + f"{ESC}[0m"
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "VORNBRD.ANS")
with open(path, "wb") as f:
    f.write(text.encode("latin-1"))
