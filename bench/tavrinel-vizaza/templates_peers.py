#!/usr/bin/python3
"""The peers' side of bench-vizaza-templates: openpyxl reading every cell's
font and fill colour of the checker's workbook, then LibreOffice Calc
loading each template workbook saved by us; medians of several rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402


def colours(book):
    import openpyxl
    count = []

    def run():
        wb = openpyxl.load_workbook(book)
        n = 0
        for ws in wb.worksheets:
            for row in ws.iter_rows():
                for cell in row:
                    if cell.value is not None and (cell.font.color is not None or cell.fill.fgColor is not None):
                        n += 1
        count[:] = [n]

    s = median_of(3, run)
    print("openpyxl reading the same colours: %.0f ms (%d cells)" % (s * 1e3, count[0]))


def calc_loads(books):
    import uno
    from office_uno import connect, prop
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_templates_bench")
    try:
        worst = (0, "")
        for book in books:
            url = uno.systemPathToFileUrl(os.path.abspath(book))

            def run():
                doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
                doc.close(True)

            s = median_of(5, run)
            name = os.path.basename(book)
            print("LibreOffice Calc loading %s: %.1f ms" % (name, s * 1e3))
            worst = max(worst, (s, name))
            os.remove(book)
        print("LibreOffice Calc's slowest load: %s, %.1f ms" % (worst[1], worst[0] * 1e3))
    finally:
        office.terminate()


def main():
    colours(sys.argv[1])
    calc_loads(sys.argv[2:])


if __name__ == "__main__":
    main()
