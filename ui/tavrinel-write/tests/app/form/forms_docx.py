#!/usr/bin/python3
"""Prints what python3-docx and lxml read back of a DOCX the forms and page
menus changed, one fact a line, fields split by "|":
  para|text|style name|left|right|first|before|after|line rule|line|tabs
  sect|width|height|orient|top|right|bottom|left|columns
  part|header or footer|text|instructions of its fields
  link|anchor|external address|text
  bookmark|name
  comment|author|initials|text
  ins|author|text   del|author|text
Lengths are EMU as python-docx gives them, "" when unset. Usage: forms_docx.py FILE"""
import sys
import zipfile

from docx import Document
from lxml import etree

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def length(v):
    return "" if v is None else str(int(v))


def text_of(e):
    return "".join(t.text or "" for t in e.iter(W + "t", W + "delText"))


def instructions(e):
    out = [(i.text or "").strip() for i in e.iter(W + "instrText")]
    out += [f.get(W + "instr", "").strip() for f in e.iter(W + "fldSimple")]
    return ",".join(x.split()[0] for x in out if x)


def main(path):
    d = Document(path)
    for p in d.paragraphs:
        f = p.paragraph_format
        spacing = p._p.pPr.find(W + "spacing") if p._p.pPr is not None else None
        rule = spacing.get(W + "lineRule", "") if spacing is not None else ""
        line = spacing.get(W + "line", "") if spacing is not None else ""
        tabs = ",".join("%d:%d:%d" % (t.position, int(t.alignment), int(t.leader)) for t in f.tab_stops)
        print("para|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s" % (
            p.text, p.style.name if p.style is not None else "", length(f.left_indent), length(f.right_indent),
            length(f.first_line_indent), length(f.space_before), length(f.space_after), rule, line, tabs))
    for s in d.sections:
        cols = s._sectPr.find(W + "cols")
        num = cols.get(W + "num", "1") if cols is not None else "1"
        print("sect|%s|%s|%s|%s|%s|%s|%s|%s" % (
            length(s.page_width), length(s.page_height), "landscape" if s.orientation == 1 else "portrait",
            length(s.top_margin), length(s.right_margin), length(s.bottom_margin), length(s.left_margin), num))
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if name.startswith("word/header") or name.startswith("word/footer"):
                root = etree.fromstring(z.read(name))
                kind = "header" if "header" in name else "footer"
                print("part|%s|%s|%s" % (kind, text_of(root), instructions(root)))
        body = etree.fromstring(z.read("word/document.xml"))
        rels = {}
        if "word/_rels/document.xml.rels" in z.namelist():
            for r in etree.fromstring(z.read("word/_rels/document.xml.rels")):
                rels[r.get("Id")] = r.get("Target")
        for h in body.iter(W + "hyperlink"):
            print("link|%s|%s|%s" % (h.get(W + "anchor", ""), rels.get(h.get(R + "id"), ""), text_of(h)))
        for b in body.iter(W + "bookmarkStart"):
            print("bookmark|%s" % b.get(W + "name", ""))
        for kind in ("ins", "del"):
            for e in body.iter(W + kind):
                print("%s|%s|%s" % (kind, e.get(W + "author", ""), text_of(e)))
        if "word/comments.xml" in z.namelist():
            for c in etree.fromstring(z.read("word/comments.xml")).iter(W + "comment"):
                print("comment|%s|%s|%s" % (c.get(W + "author", ""), c.get(W + "initials", ""), text_of(c)))


if __name__ == "__main__":
    main(sys.argv[1])
