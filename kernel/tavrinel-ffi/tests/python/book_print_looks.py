#!/usr/bin/python3
"""A workbook's table styles and data bars printed to PDF as the grid draws
them (make_saved_books.py's styled.xlsx: two tables in the custom style
"GreenHeader", whose first row stripe is DDEBF7 and whose header has a medium
4472C4 rule under it; a bar over B4:B7 growing right to left from a mid-cell
axis, green with red negatives; one over F4:F6 from the automatic axis, blue
with C00000 negatives). poppler draws the page; along a line just under
each data row's top the bars are found by their colours, three quarters over
the stripe or the paper, and measured against each other.
Usage: book_print_looks.py <libtavrinel.so> <tavrinel.h> <C compiler> <source root> <folder>"""
import os
import re
import subprocess
import sys

from PIL import Image

from cffi_header import Checks, load

DPI = 144
PX = DPI / 72  # pixels a point
STRIPE = 0xDDEBF7
WHITE = 0xFFFFFF
HEADER_RULE = 0x4472C4
# A channel may differ this much from the colour drawn (the PDF keeps three decimals).
TOLERANCE = 2


def over(bar, under):
    """The bar at three quarters over what lies beneath."""
    out = 0
    for shift in (16, 8, 0):
        b, u = (bar >> shift) & 255, (under >> shift) & 255
        out |= int(u + (b - u) * 191 / 255 + 0.5) << shift
    return out


def near(pixel, color):
    return all(abs(pixel[i] - ((color >> s) & 255)) <= TOLERANCE for i, s in enumerate((16, 8, 0)))


def words(pdf):
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"], capture_output=True,
                         text=True).stdout
    found = {}
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
        found.setdefault(m.group(5), tuple(float(v) * PX for v in m.groups()[:4]))
    return found


def runs(image, y, color):
    """The [start, end) pixel runs of `color` along row y."""
    out, start = [], None
    for x in range(image.width + 1):
        inside = x < image.width and near(image.getpixel((x, y)), color)
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            out.append((start, x))
            start = None
    return out


def vertical_runs(image, x, color):
    out, start = [], None
    for y in range(image.height + 1):
        inside = y < image.height and near(image.getpixel((x, y)), color)
        if inside and start is None:
            start = y
        elif not inside and start is not None:
            out.append((start, y))
            start = None
    return out


def main():
    library, header, compiler, root, folder = sys.argv[1:6]
    os.makedirs(folder, exist_ok=True)
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error
    styled = os.path.join(root, "kernel/tavrinel-calc-xlsx/tests/data/books/styled.xlsx")
    out = ffi.new("TavrinelBook**")
    check(lib.tavrinel_book_open(styled.encode(), b"en", out) == 0, f"open {error()}")
    pdf = os.path.join(folder, "looks.pdf")
    check(lib.tavrinel_book_export_pdf(out[0], 0, pdf.encode(), ffi.NULL, 0, ffi.NULL, 0) == 0, f"export {error()}")
    lib.tavrinel_book_free(out[0])
    stem = os.path.join(folder, "looks")
    subprocess.run(["pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", "-png", "-singlefile", pdf, stem], check=True)
    image = Image.open(stem + ".png").convert("RGB")
    found = words(pdf)
    for w in ("S1", "S4", "Region", "Q2"):
        check(w in found, f"no word {w} on the page")
    if faults:
        for f in faults:
            print(f)
        sys.exit(1)

    # Rows 4 and 6 are the tables' first stripes: at column A's right, past
    # its text, their runs of the stripe colour give the rows' edges.
    x_a = int(found["S1"][2] + 20 * PX)
    stripes = [r for r in vertical_runs(image, x_a, STRIPE) if r[1] - r[0] > 10 * PX]
    check(len(stripes) == 2, f"stripe rows at column A: {stripes}")
    if len(stripes) != 2:
        for f in faults:
            print(f)
        sys.exit(1)
    (t4, b4), (t6, b6) = stripes
    height = t6 - b4
    tops = {4: t4, 5: b4, 6: t6, 7: b6}
    check(abs((b4 - t4) - height) <= 2, f"stripe rows as high as the others: {b4 - t4} against {height}")
    check(not any(near(image.getpixel((x_a, int(y))), STRIPE) for y in (b4 + height / 2, b6 + height / 2)),
          "the second stripe rows are unfilled")
    header_rule = vertical_runs(image, x_a, HEADER_RULE)
    check(len(header_rule) == 1 and abs(header_rule[0][1] - t4) <= 2 * PX,
          f"the header's rule just above the first data row: {header_rule}")

    green, red, blue, dark_red = 0x63BE7B, 0xFF0000, 0x638EC6, 0xC00000
    beneath = {4: STRIPE, 5: WHITE, 6: STRIPE, 7: WHITE}
    measured = {}
    for row, top in tops.items():
        y = int(top + 2 * PX)
        for name, color in (("B", red if row == 4 else green), ("F", dark_red if row == 4 else blue)):
            if name == "F" and row == 7:
                continue
            want = over(color, beneath[row])
            found_runs = [r for r in runs(image, y, want) if r[1] - r[0] > 2]
            check(len(found_runs) == 1, f"{name}{row}: one bar of {want:06X} along y {y}: {found_runs}")
            if found_runs:
                measured[f"{name}{row}"] = found_runs[0]
    if len(measured) != 7:
        for f in faults:
            print(f)
        sys.exit(1)

    def width(cell):
        return measured[cell][1] - measured[cell][0]

    # B: 0.1, 0.1, 0.3 and 0.5 of the inner width; F: 0.25, 0.25 and 0.75.
    for cell, base, ratio in (("B4", "B5", 1), ("B6", "B5", 3), ("B7", "B5", 5), ("F4", "F5", 1), ("F6", "F5", 3)):
        check(abs(width(cell) - ratio * width(base)) <= 2 * ratio + 2,
              f"{cell} is {ratio} times {base}: {width(cell)} against {width(base)}")
    # Right to left about a mid-cell axis: the negative bar starts where the
    # positive ones end. Beside the automatic axis the negative ends where the
    # positive ones start.
    check(abs(measured["B4"][0] - measured["B5"][1]) <= 3, f"B's axis: {measured['B4']} {measured['B5']}")
    check(abs(measured["B7"][1] - measured["B5"][1]) <= 2, "B's positive bars end at the axis")
    check(abs(measured["F4"][1] - measured["F5"][0]) <= 3, f"F's axis: {measured['F4']} {measured['F5']}")
    check(measured["B7"][0] < measured["B6"][0] < measured["B5"][0], "B's longer bars reach further left")
    check(abs((measured["F6"][1] - measured["F4"][0]) - 4 * width("F4")) <= 8, "F's axis stands a quarter in")

    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
