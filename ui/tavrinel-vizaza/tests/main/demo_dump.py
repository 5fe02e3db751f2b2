#!/usr/bin/python3
"""Prints the demonstration table of a saved workbook as openpyxl reads it:
each filled cell of A1:H12 with its input, number format and the style
facts the table sets, then the empty cells of the block."""

import sys

import openpyxl


def rgb(color):
    return color.rgb[-6:] if color is not None and isinstance(color.rgb, str) else "-"


def main(path):
    ws = openpyxl.load_workbook(path).active
    empty = []
    for row in ws.iter_rows(min_row=1, max_row=12, min_col=1, max_col=8):
        for c in row:
            if c.value is None:
                empty.append(c.coordinate)
                continue
            f, b = c.font, c.border
            facts = [c.coordinate, repr(c.value), c.number_format]
            if f.b:
                facts.append("bold")
            if f.i:
                facts.append("italic")
            if f.color is not None and rgb(f.color) not in ("-", "000000"):
                facts.append("colour " + rgb(f.color))
            if c.fill.fill_type == "solid":
                facts.append("fill " + rgb(c.fill.fgColor))
            if c.alignment.horizontal:
                facts.append("align " + c.alignment.horizontal)
            for side in ("top", "bottom"):
                s = getattr(b, side)
                if s.style:
                    facts.append("%s %s %s" % (side, s.style, rgb(s.color)))
            print(" | ".join(facts))
    print("empty", " ".join(empty))


main(sys.argv[1])
