#!/usr/bin/python3
"""Prints, for each ODT file named, one line per body paragraph and heading in
document order: the file name, a tab, and the display name of its common
style as odfpy reads the package (an automatic style counts as its parent).
Then one line per file: the file name, a tab, "styles:", and the display
names of the common paragraph styles, sorted and joined by "|"."""
import os
import sys

from odf.namespaces import STYLENS, TEXTNS
from odf.opendocument import load


def display(style):
    return style.getAttrNS(STYLENS, "display-name") or style.getAttrNS(STYLENS, "name").replace("_20_", " ")


def main():
    for path in sys.argv[1:]:
        name = os.path.basename(path)
        doc = load(path)
        common = {}
        for s in doc.styles.childNodes:
            if s.qname == (STYLENS, "style") and s.getAttrNS(STYLENS, "family") == "paragraph":
                common[s.getAttrNS(STYLENS, "name")] = s
        automatic = {}
        for s in doc.automaticstyles.childNodes:
            if s.qname == (STYLENS, "style") and s.getAttrNS(STYLENS, "family") == "paragraph":
                automatic[s.getAttrNS(STYLENS, "name")] = s.getAttrNS(STYLENS, "parent-style-name")

        def walk(node):
            for child in node.childNodes:
                if child.nodeType != child.ELEMENT_NODE:
                    continue
                if child.qname in ((TEXTNS, "p"), (TEXTNS, "h")):
                    style = child.getAttrNS(TEXTNS, "style-name")
                    style = automatic.get(style, style)
                    print("%s\t%s" % (name, display(common[style]) if style in common else "-"))
                elif child.qname not in ((TEXTNS, "tracked-changes"), (TEXTNS, "note")):
                    walk(child)

        walk(doc.text)
        print("%s\tstyles:%s" % (name, "|".join(sorted(display(s) for s in common.values()))))


main()
