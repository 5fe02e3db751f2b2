#!/usr/bin/python3
"""Prints what python3-docx and lxml read of the character and paragraph
formatting in a DOCX file, for the ribbon's tests:
  para|text|alignment|numId|ilvl
  run|text|b|i|u|strike|sz|color|highlight|shd|font|vertAlign
  hyphenation|on or off
  num|numId|abstractNumId|startOverride
Usage: docx_facts.py FILE"""
import sys
import zipfile

from docx import Document
from lxml import etree

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def val(parent, tag, attr="val"):
    if parent is None:
        return ""
    e = parent.find(W + tag)
    if e is None:
        return ""
    v = e.get(W + attr)
    return "1" if v is None else v


def main(path):
    d = Document(path)
    for p in d.paragraphs:
        ppr = p._p.pPr
        num = ppr.find(W + "numPr") if ppr is not None else None
        print("para|%s|%s|%s|%s" % (p.text, val(ppr, "jc"), val(num, "numId"), val(num, "ilvl")))
        for r in p.runs:
            rpr = r._r.rPr
            print("run|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s" % (
                r.text, val(rpr, "b"), val(rpr, "i"), val(rpr, "u"), val(rpr, "strike"), val(rpr, "sz"),
                val(rpr, "color"), val(rpr, "highlight"), val(rpr, "shd", "fill"), val(rpr, "rFonts", "ascii"),
                val(rpr, "vertAlign")))
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "word/settings.xml" in names:
            s = etree.fromstring(z.read("word/settings.xml"))
            h = s.find(W + "autoHyphenation")
            on = h is not None and h.get(W + "val", "true") not in ("0", "false", "off")
            print("hyphenation|%s" % ("on" if on else "off"))
        if "word/numbering.xml" in names:
            n = etree.fromstring(z.read("word/numbering.xml"))
            for num in n.iter(W + "num"):
                start = ""
                for o in num.iter(W + "startOverride"):
                    start = o.get(W + "val")
                print("num|%s|%s|%s" % (num.get(W + "numId"), val(num, "abstractNumId"), start))


if __name__ == "__main__":
    main(sys.argv[1])
