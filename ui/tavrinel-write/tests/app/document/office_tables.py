#!/usr/bin/python3
"""The first table of each flat ODT LibreOffice wrote from our files, one
line a file: "NAME: tables rows columns spans bordered pad", spans the widths
of the cells spanning more than one column ("-" for none), bordered when
every cell's style draws a line on each side, pad the first cell's left
padding in points.

usage: office_tables.py FOLDER
"""
import os
import sys

from lxml import etree

T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
S = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"


def lined(props):
    if props is None:
        return False
    whole = props.get(FO + "border")
    for side in ("top", "bottom", "left", "right"):
        value = props.get(FO + "border-" + side, whole)
        if not value or value == "none":
            return False
    return True


UNITS = {"pt": 1.0, "in": 72.0, "cm": 72 / 2.54, "mm": 72 / 25.4, "pc": 12.0}


def points(value):
    for unit, scale in UNITS.items():
        if value and value.endswith(unit):
            return float(value[:-len(unit)]) * scale
    return 0.0


def padding_left(props):
    if props is None:
        return 0.0
    return points(props.get(FO + "padding-left", props.get(FO + "padding")))


def shape(path):
    root = etree.parse(path).getroot()
    cell_props = {}
    for style in root.iter(S + "style"):
        if style.get(S + "family") == "table-cell":
            cell_props[style.get(S + "name")] = style.find(S + "table-cell-properties")
    tables = [t for t in root.iter(T + "table") if t.getparent().tag != T + "table-cell"]
    if not tables:
        return "0 0 0 - bare -"
    table = tables[0]
    columns = sum(int(c.get(T + "number-columns-repeated", "1")) for c in table.iter(T + "table-column"))
    rows = [r for r in table.iter(T + "table-row") if r.getparent().getparent() is table or
            r.getparent() is table]
    spans, bordered, pad = [], True, None
    for row in rows:
        for cell in row.findall(T + "table-cell"):
            span = int(cell.get(T + "number-columns-spanned", "1"))
            if span > 1:
                spans.append(str(span))
            props = cell_props.get(cell.get(T + "style-name"))
            bordered = bordered and lined(props)
            if pad is None:
                pad = padding_left(props)
    return "%d %d %d %s %s %.1f" % (len(tables), len(rows), columns, ",".join(spans) or "-",
                                    "bordered" if bordered else "bare", pad or 0.0)


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if name.endswith(".fodt"):
            print("%s: %s" % (name[:-5], shape(os.path.join(folder, name))))


if __name__ == "__main__":
    main()
