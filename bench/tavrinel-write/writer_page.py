#!/usr/bin/python3
"""LibreOffice Writer through the python3-uno bridge, for the paragraph form
and the page-size menu: the left indent of the paragraph after a marker set
to 1 cm and 1,5 cm in turn, and the default page style's size switched
between A5 and A4, each followed by a page-count query that makes Writer lay
the document out.

writer_page.py PARA.docx PAGES.docx PROFILE MARKER ROUNDS prints lines
"name seconds" (medians of ROUNDS)."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect  # noqa: E402


def timed(rounds, work):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    para_docx, pages_docx, profile, marker, rounds = sys.argv[1:6]
    office, desktop = connect(profile, "tavrinel_page_bench")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(para_docx)), "_blank", 0, ())
        controller = doc.getCurrentController()
        search = doc.createSearchDescriptor()
        search.SearchString = marker
        found = doc.findFirst(search)
        if found is None:
            sys.exit(f"marker {marker} not found")
        cursor = found.getText().createTextCursorByRange(found)
        margins = [1000, 1500]  # 1/100 mm
        turn = [0]

        def indent():
            cursor.setPropertyValue("ParaLeftMargin", margins[turn[0] % 2])
            turn[0] += 1
            return controller.PageCount

        print(f"paragraph {timed(int(rounds), indent):.9f}")
        doc.close(True)

        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(pages_docx)), "_blank", 0, ())
        controller = doc.getCurrentController()
        style = doc.getStyleFamilies().getByName("PageStyles").getByName("Standard")
        sizes = [(14800, 21000), (21000, 29700)]

        def page_size():
            w, h = sizes[turn[0] % 2]
            style.setPropertyValue("Width", w)
            style.setPropertyValue("Height", h)
            turn[0] += 1
            return controller.PageCount

        print(f"page-size {timed(int(rounds), page_size):.9f}")
        doc.close(True)
    finally:
        office.terminate()
        try:
            office.wait(20)
        except subprocess.TimeoutExpired:
            office.kill()


main()
