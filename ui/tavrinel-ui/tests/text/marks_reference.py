#!/usr/bin/python3
"""Checks the marks drawn in a committed reference image against librsvg's
drawing of the same icons.

  marks_reference.py IMAGE BG CELL...

IMAGE is the PNG, BG the background as RRGGBB. Each CELL is
"CODE:LEFT:RIGHT:TOP:BOTTOM:CX:CY:SIDE:SVGFILE": the character, the device
pixels of its advance and of its line, the icon's centre and side, and a
file holding the icon's body. For each cell: ink lies inside the advance and
nowhere else in the line; it is not the missing-glyph box (a ring of ink
around an empty middle); and it is where librsvg draws the icon, and all of
that drawing is inked, within a pixel. Prints one
line per cell, "ok" or what is wrong, and exits 1 on any fault.
"""
import subprocess
import sys
import tempfile

from PIL import Image

INK = 64  # a channel this far from the background is ink


def ink_mask(image, bg, box):
    left, top, right, bottom = box
    px = image.load()
    out = set()
    for y in range(top, bottom):
        for x in range(left, right):
            r, g, b, _ = px[x, y]
            if max(abs(r - bg[0]), abs(g - bg[1]), abs(b - bg[2])) > INK:
                out.add((x, y))
    return out


def librsvg_mask(body, cx, cy, side, size):
    """The icon as librsvg draws it, black on nothing, at the same place."""
    body = body.replace('fill="currentColor"', 'fill="#000" stroke="none"')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size[0]}" height="{size[1]}">'
           f'<svg x="{cx - side / 2}" y="{cy - side / 2}" width="{side}" height="{side}" viewBox="0 0 20 20">'
           '<g fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">'
           f'{body}</g></svg></svg>')
    with tempfile.TemporaryDirectory() as d:
        with open(f"{d}/m.svg", "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", f"{d}/m.svg", "-o", f"{d}/m.png"], check=True)
        drawn = Image.open(f"{d}/m.png").convert("RGBA")
    px = drawn.load()
    return {(x, y) for y in range(size[1]) for x in range(size[0]) if px[x, y][3] > 128}


def grown(mask):
    """The mask and the pixels next to it: two rasterisers differ by one."""
    return {(x + dx, y + dy) for x, y in mask for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def box_ring(ink):
    """How much of its bounding box's edge the ink covers: near 1 for a box."""
    xs = [x for x, _ in ink]
    ys = [y for _, y in ink]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    if right - left < 3 or bottom - top < 3:
        return 0.0
    edge = {(x, top) for x in range(left, right + 1)} | {(x, bottom) for x in range(left, right + 1)}
    edge |= {(left, y) for y in range(top, bottom + 1)} | {(right, y) for y in range(top, bottom + 1)}
    inner = {(x, y) for x in range(left + 2, right - 1) for y in range(top + 2, bottom - 1)}
    if inner and len(ink & inner) > len(inner) // 3:
        return 0.0  # filled, not a ring
    return len(ink & edge) / len(edge)


def main():
    image = Image.open(sys.argv[1]).convert("RGBA")
    bg = tuple(int(sys.argv[2][i:i + 2], 16) for i in (0, 2, 4))
    bad = False
    for cell in sys.argv[3:]:
        code, left, right, top, bottom, cx, cy, side, body_file = cell.split(":")
        left, right, top, bottom = int(left), int(right), int(top), int(bottom)
        cx, cy, side = float(cx), float(cy), float(side)
        with open(body_file) as f:
            body = f.read()
        line = ink_mask(image, bg, (max(0, left - 8), top, min(image.width, right + 8), bottom))
        inside = {p for p in line if left - 1 <= p[0] <= right}
        faults = []
        if not inside:
            faults.append("no ink in its advance")
        if line - inside:
            faults.append(f"{len(line - inside)} ink pixels outside its advance")
        if inside and box_ring(inside) > 0.9:
            faults.append("the missing-glyph box")
        theirs = {p for p in librsvg_mask(body, cx, cy, side, image.size) if top <= p[1] < bottom}
        # Ink where librsvg draws, and librsvg's drawing covered, within a pixel.
        ours_there = len(inside & grown(theirs)) / len(inside) if inside else 0
        theirs_here = len(theirs & grown(inside)) / len(theirs) if theirs else 0
        if min(ours_there, theirs_here) < 0.9:
            faults.append(f"{ours_there:.2f} of the ink where librsvg draws the icon, "
                          f"{theirs_here:.2f} of librsvg's drawing inked")
        print(f"mark {code} " + ("ok" if not faults else "; ".join(faults)))
        bad = bad or bool(faults)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
