#!/usr/bin/python3
"""Reads ODT packages with zipfile and lxml alone, for producers whose parts
odfpy refuses. Prints, per file named on the command line, lines starting
with the file's name without folder and extension, then a tab and one of:

  p<TAB>WORDS                 each text:p and text:h of the body in order,
                              as odf.teletype.extractText joins its text,
                              notes left out, white space collapsed
  note<TAB>WORDS              each note's body, its paragraphs joined
  page<TAB>W H ORIENTATION    the page layout of the master page each page
                              run of the body starts with, sizes in EMU
  meta<TAB>FIELD<TAB>VALUE    the mimetype and the meta.xml values, as
                              odfpy_meta.py names them
"""
import os
import re
import sys
import zipfile

from lxml import etree

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}
EMU = {"in": 914400, "cm": 360000, "mm": 36000, "pt": 12700, "pc": 152400}
META = [
    ("dc", "title", "title"),
    ("dc", "subject", "subject"),
    ("dc", "description", "description"),
    ("dc", "language", "language"),
    ("dc", "creator", "creator"),
    ("dc", "date", "modified"),
    ("meta", "initial-creator", "initial-creator"),
    ("meta", "creation-date", "created"),
    ("meta", "print-date", "printed"),
    ("meta", "editing-cycles", "editing-cycles"),
    ("meta", "editing-duration", "editing-duration"),
    ("meta", "keyword", "keyword"),
]


def q(prefix, local):
    return "{%s}%s" % (NS[prefix], local)


def extract(node):
    """odf.teletype.extractText, without the text of notes."""
    out = node.text or ""
    for child in node:
        if child.tag == q("text", "s"):
            out += " " * int(child.get(q("text", "c"), "1"))
        elif child.tag == q("text", "tab"):
            out += "\t"
        elif child.tag == q("text", "line-break"):
            out += "\n"
        elif child.tag != q("text", "note"):
            out += extract(child)
        out += child.tail or ""
    return out


def words(text):
    return " ".join(text.split())


def emu(length):
    number, unit = re.fullmatch(r"([0-9.]+)([a-z]+)", length).groups()
    return round(float(number) * EMU[unit])


def styles_by_name(*roots):
    found = {}
    for root in roots:
        for style in root.iter(q("style", "style")):
            found.setdefault(style.get(q("style", "name")), style)
    return found


def master_of(name, styles):
    while name in styles:
        style = styles[name]
        master = style.get(q("style", "master-page-name"))
        if master:
            return master
        name = style.get(q("style", "parent-style-name"))
    return None


def print_file(name, package):
    content = etree.fromstring(package.read("content.xml"))
    styles_part = etree.fromstring(package.read("styles.xml"))
    styles = styles_by_name(content, styles_part)
    layouts = {l.get(q("style", "name")): l for l in styles_part.iter(q("style", "page-layout"))}
    masters = {m.get(q("style", "name")): m for m in styles_part.iter(q("style", "master-page"))}
    text = content.find(".//office:text", NS)
    pages = []
    for block in text:
        master = master_of(block.get(q("text", "style-name")) or block.get(q("table", "style-name")), styles)
        if master or not pages:
            pages.append(master or ("Standard" if "Standard" in masters else next(iter(masters))))
    for master in pages:
        props = layouts[masters[master].get(q("style", "page-layout-name"))].find("style:page-layout-properties", NS)
        orientation = props.get(q("style", "print-orientation"), "portrait")
        print("%s\tpage\t%d %d %s" % (name, emu(props.get(q("fo", "page-width"))),
                                      emu(props.get(q("fo", "page-height"))), orientation))
    for node in text.iter(q("text", "p"), q("text", "h")):
        if next(node.iterancestors(q("text", "note")), None) is None:
            print("%s\tp\t%s" % (name, words(extract(node))))
    for note in text.iter(q("text", "note-body")):
        print("%s\tnote\t%s" % (name, words(" ".join(extract(p) for p in note))))
    print("%s\tmeta\tmimetype\t%s" % (name, package.read("mimetype").decode("ascii")))
    meta = etree.fromstring(package.read("meta.xml")).find("office:meta", NS)
    for prefix, local, field in META:
        for node in meta.findall("%s:%s" % (prefix, local), NS):
            print("%s\tmeta\t%s\t%s" % (name, field, "".join(node.itertext())))
    for node in meta.findall("meta:template", NS):
        print("%s\tmeta\ttemplate-href\t%s" % (name, node.get(q("xlink", "href"), "")))
    for node in meta.findall("meta:user-defined", NS):
        print("%s\tmeta\tcustom\t%s=%s" % (name, node.get(q("meta", "name")), "".join(node.itertext())))


if __name__ == "__main__":
    for path in sys.argv[1:]:
        with zipfile.ZipFile(path) as package:
            print_file(os.path.splitext(os.path.basename(path))[0], package)
