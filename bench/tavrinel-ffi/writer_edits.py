#!/usr/bin/python3
"""LibreOffice Writer doing what the document bench times, through the
python3-uno bridge: a character typed, a Backspace and an Enter at the place
where a marker word stands, each followed by a page-count query that makes
Writer lay the document out, and the view cursor moved down a line at a
second marker. The bridge's cost of an empty call is measured too, so the
caller can take it off.

writer_edits.py DOC.docx PROFILE MARKER_EDIT MARKER_MOVE ROUNDS prints lines
"name seconds" (medians of ROUNDS)."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect  # noqa: E402

PARAGRAPH_BREAK = 0


def find(doc, word):
    search = doc.createSearchDescriptor()
    search.SearchString = word
    found = doc.findFirst(search)
    if found is None:
        sys.exit(f"marker {word} not found")
    return found


def timed(rounds, work):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    docx, profile, edit_marker, move_marker, rounds = sys.argv[1:6]
    rounds = int(rounds)
    office, desktop = connect(profile, "tavrinel_doc_bench")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(docx)), "_blank", 0, ())
        controller = doc.getCurrentController()
        text = doc.getText()
        pages = controller.PageCount
        print(f"pages {pages}")
        print(f"empty-call {timed(200, lambda: doc.isModified()):.9f}")
        cursor = text.createTextCursorByRange(find(doc, edit_marker).getEnd())

        def typed():
            text.insertString(cursor, "x", False)
            return controller.PageCount

        def backspace():
            cursor.goLeft(1, True)
            cursor.setString("")
            return controller.PageCount

        def enter():
            text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
            return controller.PageCount

        print(f"type {timed(rounds, typed):.9f}")
        print(f"backspace {timed(rounds, backspace):.9f}")
        print(f"enter {timed(rounds, enter):.9f}")
        view = controller.getViewCursor()
        view.gotoRange(find(doc, move_marker).getStart(), False)
        downs = [0]

        def down():
            # Down and back up, so every round starts from the same line.
            view.goDown(1, False) if downs[0] % 2 == 0 else view.goUp(1, False)
            downs[0] += 1
        print(f"go-down {timed(rounds * 2, down):.9f}")
        doc.close(True)
    finally:
        office.terminate()
        try:
            office.wait(20)
        except subprocess.TimeoutExpired:
            office.kill()


main()
