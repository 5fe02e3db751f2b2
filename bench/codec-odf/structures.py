#!/usr/bin/python3
"""The two documents the ODF structure benchmark opens, and odfpy's time.

  structures.py make DIR    writes DIR/table.odt (one 300 x 700 table) and
                            DIR/changes.odt (about 200 pages with 5,000
                            tracked changes, 2,000 footnotes and 500
                            ranged comments) with odfpy; the second is then
                            saved again by LibreOffice (a throwaway profile),
                            so it is LibreOffice's. The table is odfpy's:
                            LibreOffice keeps 64 columns of an ODT table and
                            64,000 cells of an HTML one, so it cannot write
                            this one
  structures.py time FILE ROUNDS   prints the median seconds of odfpy's load
  structures.py tree FILE ROUNDS   prints the median seconds of libxml2 (through
                                   lxml) parsing the file's content.xml into
                                   its element tree
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

from odf.element import Element
from odf.namespaces import OFFICENS, TEXTNS
from odf.dc import Creator, Date as DcDate
from odf.office import Annotation, AnnotationEnd, ChangeInfo
from odf.opendocument import OpenDocumentText, load
from odf.table import Table, TableCell, TableColumn, TableRow
from odf.text import (Change, ChangeEnd, ChangeStart, Deletion, Insertion, Note, NoteBody,
                      NoteCitation, P, TrackedChanges)

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua").split()


def sentence(n, k):
    return " ".join(WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(k))


def table_doc(path):
    doc = OpenDocumentText()
    t = Table(name="Big")
    t.addElement(TableColumn(numbercolumnsrepeated="300"))
    for r in range(700):
        row = TableRow()
        for c in range(300):
            cell = TableCell(valuetype="string")
            cell.addElement(P(text="%d:%d" % (r, c)))
            row.addElement(cell)
        t.addElement(row)
    doc.text.addElement(t)
    doc.save(path)


def info(n):
    ci = ChangeInfo()
    ci.addElement(Creator(text="Автор %d" % (n % 7)))
    ci.addElement(DcDate(text="2024-05-%02dT12:00:00" % (n % 28 + 1)))
    return ci


def changes_doc(path):
    doc = OpenDocumentText()
    tracked = TrackedChanges()
    doc.text.addElement(tracked)
    for n in range(5000):
        # odfpy's grammar wants an attribute it then refuses: text:id.
        region = Element(qname=(TEXTNS, "changed-region"), check_grammar=False)
        region.attributes[(TEXTNS, "id")] = "ct%d" % n
        if n % 2 == 0:
            ins = Insertion()
            ins.addElement(info(n))
            region.addElement(ins)
        else:
            dele = Deletion()
            dele.addElement(info(n))
            dele.addElement(P(text="удалено " + sentence(n, 3)))
            region.addElement(dele)
        tracked.addElement(region)
    notes = comments = 0
    for n in range(5000):
        p = P(text=sentence(n, 12) + " ")
        if n % 2 == 0:
            p.addElement(ChangeStart(changeid="ct%d" % n))
            p.addText("вставлено " + sentence(n + 1, 4))
            p.addElement(ChangeEnd(changeid="ct%d" % n))
        else:
            p.addElement(Change(changeid="ct%d" % n))
        p.addText(" " + sentence(n + 2, 10))
        if n % 5 in (0, 2) and notes < 2000:
            note = Note(id="ftn%d" % notes, noteclass="footnote")
            note.addElement(NoteCitation(text=str(notes + 1)))
            body = NoteBody()
            body.addElement(P(text="Сноска " + sentence(n, 6)))
            note.addElement(body)
            p.addElement(note)
            notes += 1
        if n % 10 == 0 and comments < 500:
            a = Annotation()
            # odfpy's name= is draw:name; a ranged comment needs office:name.
            a.attributes[(OFFICENS, "name")] = "c%d" % comments
            a.addElement(Creator(text="Рецензент"))
            a.addElement(DcDate(text="2024-06-01T10:00:00"))
            a.addElement(P(text="Замечание " + sentence(n, 5)))
            p.addElement(a)
            p.addText(sentence(n + 3, 4))
            p.addElement(AnnotationEnd(name="c%d" % comments))
            comments += 1
        doc.text.addElement(p)
    doc.save(path)


def make(folder):
    table_doc(os.path.join(folder, "table.odt"))
    work = tempfile.mkdtemp(prefix="bench-odf-structures-")
    try:
        changes_doc(os.path.join(work, "changes.odt"))
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                        "--convert-to", "odt:writer8", "--outdir", os.path.join(work, "lo"),
                        os.path.join(work, "changes.odt")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        shutil.copyfile(os.path.join(work, "lo", "changes.odt"), os.path.join(folder, "changes.odt"))
    finally:
        shutil.rmtree(work)


def time_load(path, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        load(path)
        times.append(time.perf_counter() - start)
    print("%.6f" % statistics.median(times))


def time_tree(path, rounds):
    from lxml import etree
    with zipfile.ZipFile(path) as package:
        content = package.read("content.xml")
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        etree.fromstring(content)
        times.append(time.perf_counter() - start)
    print("%.6f" % statistics.median(times))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "tree":
        time_tree(sys.argv[2], int(sys.argv[3]))
    else:
        time_load(sys.argv[2], int(sys.argv[3]))
