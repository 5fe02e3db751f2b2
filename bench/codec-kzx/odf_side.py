#!/usr/bin/python3
"""The same content as an ODT through odfpy: build and save, then load.

Reads the content from a text file of lines "H <text>", "P <run>\t<run>...",
"T <cell>\t<cell>..." (one table row per line, "E" ends a table) and prints
median save and load times in milliseconds."""
import io
import statistics
import sys
import time

from odf.opendocument import OpenDocumentText, load
from odf.style import Style, TextProperties
from odf.table import Table, TableCell, TableColumn, TableRow
from odf.text import H, P, Span


def build(lines):
    doc = OpenDocumentText()
    bold = Style(name="Bold", family="text")
    bold.addElement(TextProperties(fontweight="bold"))
    doc.automaticstyles.addElement(bold)
    table = None
    for line in lines:
        kind, rest = line[0], line[2:]
        if kind == "H":
            doc.text.addElement(H(outlinelevel=1, text=rest))
        elif kind == "P":
            p = P()
            for i, run in enumerate(rest.split("\t")):
                p.addElement(Span(stylename=bold, text=run) if i % 2 else Span(text=run))
            doc.text.addElement(p)
        elif kind == "T":
            cells = rest.split("\t")
            if table is None:
                table = Table()
                table.addElement(TableColumn(numbercolumnsrepeated=len(cells)))
            row = TableRow()
            for c in cells:
                cell = TableCell()
                cell.addElement(P(text=c))
                row.addElement(cell)
            table.addElement(row)
        elif kind == "E":
            doc.text.addElement(table)
            table = None
    return doc


def main():
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    saves, loads = [], []
    for _ in range(runs):
        start = time.perf_counter()
        out = io.BytesIO()
        build(lines).write(out)
        saves.append(time.perf_counter() - start)
        data = out.getvalue()
        start = time.perf_counter()
        load(io.BytesIO(data))
        loads.append(time.perf_counter() - start)
    print("%.1f %.1f" % (statistics.median(saves) * 1000, statistics.median(loads) * 1000))


main()
