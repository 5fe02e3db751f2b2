#!/usr/bin/python3
"""Prints what python3-docx reads in a DOCX file, one fact a line, for the
bridge's tests to look for: paragraphs with their style and alignment, run
sizes and highlights, bookmarks, links, comments, tab stops, the section's
page and columns, header and footer texts, list membership and pictures.
Usage: docx_read.py FILE"""
import sys
import zipfile

from docx import Document
from docx.oxml.ns import qn

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def text_of(element):
    return "".join(t.text or "" for t in element.iter(W + "t"))


def main(path):
    d = Document(path)
    body = d.element.body
    for p in d.paragraphs:
        ppr = p._p.pPr
        style = ppr.find(W + "pStyle").get(W + "val") if ppr is not None and ppr.find(W + "pStyle") is not None else ""
        jc = ppr.find(W + "jc").get(W + "val") if ppr is not None and ppr.find(W + "jc") is not None else ""
        print("para|%s|%s|%s" % (style, jc, p.text))
        if ppr is not None and ppr.find(W + "numPr") is not None:
            print("list|%s" % p.text)
        if ppr is not None and ppr.find(W + "tabs") is not None:
            for tab in ppr.find(W + "tabs"):
                print("tab|%s|%s|%s" % (tab.get(W + "pos"), tab.get(W + "val"), tab.get(W + "leader") or ""))
        for r in p.runs:
            rpr = r._r.rPr
            if rpr is None:
                continue
            if rpr.find(W + "sz") is not None:
                print("size|%s|%s" % (rpr.find(W + "sz").get(W + "val"), r.text))
            if rpr.find(W + "highlight") is not None:
                print("highlight|%s|%s" % (rpr.find(W + "highlight").get(W + "val"), r.text))
            if rpr.find(W + "rFonts") is not None:
                print("font|%s|%s" % (rpr.find(W + "rFonts").get(W + "ascii"), r.text))
    for b in body.iter(W + "bookmarkStart"):
        print("bookmark|%s" % b.get(W + "name"))
    rels = d.part.rels
    for h in body.iter(W + "hyperlink"):
        rid = h.get(qn("r:id"))
        target = rels[rid].target_ref if rid in rels else "#" + (h.get(W + "anchor") or "")
        print("link|%s|%s" % (target, text_of(h)))
    for drawing in body.iter(W + "drawing"):
        print("picture")
    with zipfile.ZipFile(path) as z:
        if "word/comments.xml" in z.namelist():
            from lxml import etree
            root = etree.fromstring(z.read("word/comments.xml"))
            for c in root.iter(W + "comment"):
                print("comment|%s|%s|%s" % (c.get(W + "author"), c.get(W + "initials") or "", text_of(c)))
        for name in z.namelist():
            if name.startswith("word/header") and name.endswith(".xml"):
                from lxml import etree
                print("header|%s" % text_of(etree.fromstring(z.read(name))))
            if name.startswith("word/footer") and name.endswith(".xml"):
                from lxml import etree
                print("footer|%s" % text_of(etree.fromstring(z.read(name))))
    for s in d.sections:
        cols = s._sectPr.find(W + "cols")
        num = cols.get(W + "num") if cols is not None and cols.get(W + "num") else "1"
        print("section|%d|%d|%s|%s" % (s.page_width, s.page_height, s.orientation, num))
    for ins in body.iter(W + "ins"):
        print("insertion|%s|%s" % (ins.get(W + "author"), text_of(ins)))


if __name__ == "__main__":
    main(sys.argv[1])
