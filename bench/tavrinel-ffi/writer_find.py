#!/usr/bin/python3
"""LibreOffice Writer doing what the find bench times, through the
python3-uno bridge: findNext of a word from the middle of the document,
replaceAll of it followed by a page-count query that makes Writer lay the
document out, and every annotation field's author and text enumerated on a
document with comments (left out, with "annotations-failed", when soffice
cannot load it). The bridge's cost of an empty call is measured too,
so the caller can take it off.

writer_find.py DOC.docx COMMENTED.docx PROFILE WORD REPLACEMENT ROUNDS prints
lines "name seconds" (medians of ROUNDS)."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def timed(rounds, work, between=None):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
        if between:
            between()
    return statistics.median(times)


def load(desktop, path):
    return desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                        (prop("Hidden", True),))


def main():
    docx, commented, profile, word, replacement, rounds = sys.argv[1:7]
    rounds = int(rounds)
    office, desktop = connect(profile, "tavrinel_find_bench")
    try:
        doc = load(desktop, docx)
        controller = doc.getCurrentController()
        print(f"pages {controller.PageCount}")
        print(f"empty-call {timed(200, lambda: doc.isModified()):.9f}")
        search = doc.createSearchDescriptor()
        search.SearchString = word
        # The paragraph in the middle of the body, as the bench starts there.
        paragraphs = doc.getText().createEnumeration()
        count = 0
        while paragraphs.hasMoreElements():
            paragraphs.nextElement()
            count += 1
        paragraphs = doc.getText().createEnumeration()
        middle = paragraphs.nextElement()
        for _ in range(count // 2 - 1):
            middle = paragraphs.nextElement()
        start = middle.getStart()

        def find_next():
            if doc.findNext(start, search) is None:
                sys.exit("no match after the middle")
        print(f"find-next {timed(rounds, find_next):.9f}")

        replace = doc.createReplaceDescriptor()
        replace.SearchString, replace.ReplaceString = word, replacement
        back = doc.createReplaceDescriptor()
        back.SearchString, back.ReplaceString = replacement, word
        replaced = [0]

        def replace_all():
            replaced[0] = doc.replaceAll(replace)
            return controller.PageCount
        print(f"replace-all {timed(rounds, replace_all, lambda: doc.replaceAll(back)):.9f}")
        print(f"replaced {replaced[0]}")
        doc.close(True)

        # soffice here ends when it loads any document with a comment through
        # the bridge; the row is then left out.
        try:
            doc = load(desktop, commented)
        except Exception:
            print("annotations-failed 1")
            return
        notes = [0]

        def annotations():
            fields = doc.getTextFields().createEnumeration()
            n = 0
            while fields.hasMoreElements():
                field = fields.nextElement()
                if field.supportsService("com.sun.star.text.textfield.Annotation"):
                    _ = (field.Author, field.Content, field.Resolved)
                    n += 1
            notes[0] = n
        print(f"annotations {timed(rounds, annotations):.9f}")
        print(f"comments {notes[0]}")
        doc.close(True)
    finally:
        office.terminate()
        try:
            office.wait(20)
        except subprocess.TimeoutExpired:
            office.kill()


main()
