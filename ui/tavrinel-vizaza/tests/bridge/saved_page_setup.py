"""Prints what openpyxl reads of each sheet's page setup, margins, header,
footer, breaks and print ranges in a saved workbook, one sheet a few lines."""
import sys

import openpyxl



def dash(v):
    return "-" if v is None else v


# A file object: the path the tests hand over has no workbook extension.
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
for ws in wb.worksheets:
    s, m, p = ws.page_setup, ws.page_margins, ws.print_options
    print(ws.title, "setup", s.orientation or "-", s.paperSize or "-", s.scale or "-", dash(s.fitToWidth),
          dash(s.fitToHeight),
          1 if ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage else 0)
    print(ws.title, "options", int(bool(p.gridLines)), int(bool(p.headings)), int(bool(p.horizontalCentered)),
          int(bool(p.verticalCentered)))
    # Inches in the file; millimetres here, as the adapter keeps them.
    print(ws.title, "margins", *(f"{getattr(m, side) * 25.4:.2f}" for side in
                                 ("left", "right", "top", "bottom", "header", "footer")))
    print(ws.title, "header", ws.oddHeader.center.text or "-")
    print(ws.title, "footer", ws.oddFooter.right.text or "-")
    print(ws.title, "row breaks", *[b.id for b in ws.row_breaks.brk])
    area = ws.print_area
    print(ws.title, "area", ",".join(area) if isinstance(area, list) else area or "-")
    print(ws.title, "titles", ws.print_title_rows or "-")
