#!/usr/bin/python3
"""Prints, for each ODT file named on the command line, one line per
paragraph and heading of its body in document order: the file's name without
its folder and extension, a tab, and the words odf.teletype.extractText gives
for it."""
import os
import sys

from odf import teletype
from odf.namespaces import TEXTNS
from odf.opendocument import load


def paragraphs(node, out):
    for child in node.childNodes:
        if child.nodeType != child.ELEMENT_NODE:
            continue
        if child.qname in ((TEXTNS, "p"), (TEXTNS, "h")):
            out.append(teletype.extractText(child))
        else:
            paragraphs(child, out)


def print_words(name, path):
    texts = []
    paragraphs(load(path).text, texts)
    for text in texts:
        print(name + "\t" + " ".join(text.split()))


if __name__ == "__main__":
    for path in sys.argv[1:]:
        print_words(os.path.splitext(os.path.basename(path))[0], path)
