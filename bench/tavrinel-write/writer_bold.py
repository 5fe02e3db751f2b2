#!/usr/bin/python3
"""LibreOffice Writer making a word bold through the python3-uno bridge: the
word after a marker is selected, CharWeight set to bold and back in turn,
each followed by a page-count query that makes Writer lay the document out.
The bridge's cost of an empty call is measured too.

writer_bold.py DOC.docx PROFILE MARKER ROUNDS prints lines "name seconds"
(medians of ROUNDS)."""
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
    docx, profile, marker, rounds = sys.argv[1:5]
    office, desktop = connect(profile, "tavrinel_bold_bench")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(docx)), "_blank", 0, ())
        controller = doc.getCurrentController()
        print(f"pages {controller.PageCount}")
        print(f"empty-call {timed(200, lambda: doc.isModified()):.9f}")
        search = doc.createSearchDescriptor()
        search.SearchString = marker
        found = doc.findFirst(search)
        if found is None:
            sys.exit(f"marker {marker} not found")
        word = found.getText().createTextCursorByRange(found)
        weights = [150.0, 100.0]  # bold, normal
        turn = [0]

        def bold():
            word.setPropertyValue("CharWeight", weights[turn[0] % 2])
            turn[0] += 1
            return controller.PageCount

        print(f"bold {timed(int(rounds), bold):.9f}")
        doc.close(True)
    finally:
        office.terminate()
        try:
            office.wait(20)
        except subprocess.TimeoutExpired:
            office.kill()


main()
