#!/usr/bin/python3
"""Prints, per ODF package, its mimetype and meta.xml values as odfpy reads
them: "FILE<TAB>FIELD<TAB>VALUE" lines, one per value, keywords and user
fields in document order."""

import sys

from odf import teletype
from odf.namespaces import DCNS, METANS, XLINKNS
from odf.opendocument import load

FIELDS = {
    (DCNS, "title"): "title",
    (DCNS, "subject"): "subject",
    (DCNS, "description"): "description",
    (DCNS, "language"): "language",
    (DCNS, "creator"): "creator",
    (DCNS, "date"): "modified",
    (METANS, "initial-creator"): "initial-creator",
    (METANS, "creation-date"): "created",
    (METANS, "print-date"): "printed",
    (METANS, "editing-cycles"): "editing-cycles",
    (METANS, "editing-duration"): "editing-duration",
    (METANS, "keyword"): "keyword",
}


def main(files):
    for path in files:
        doc = load(path)
        print(f"{path}\tmimetype\t{doc.mimetype}")
        for node in doc.meta.childNodes:
            if node.nodeType != node.ELEMENT_NODE:
                continue
            field = FIELDS.get(node.qname)
            if field:
                print(f"{path}\t{field}\t{teletype.extractText(node)}")
            elif node.qname == (METANS, "template"):
                print(f"{path}\ttemplate-href\t{node.getAttrNS(XLINKNS, 'href') or ''}")
            elif node.qname == (METANS, "user-defined"):
                print(f"{path}\tcustom\t{node.getAttrNS(METANS, 'name')}={teletype.extractText(node)}")


if __name__ == "__main__":
    main(sys.argv[1:])
