#!/usr/bin/python3
"""Prints the text python-docx reads from the body of every DOCX in the
folder given, paragraphs of nested tables included, in document order:
"== NAME", then one line per paragraph, "ROW<TAB>TEXT", where ROW numbers
the outermost table row holding the paragraph and is "-" outside tables."""
import os
import sys

import docx
from docx.oxml.ns import qn
from docx.text.paragraph import Paragraph

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.endswith(".docx"):
        continue
    body = docx.Document(os.path.join(folder, name)).element.body
    print("== " + name[:-5])
    rows = {}
    for p in body.iter(qn("w:p")):
        outer = list(p.iterancestors(qn("w:tr")))
        row = str(rows.setdefault(outer[-1], len(rows) + 1)) if outer else "-"
        print(row + "\t" + Paragraph(p, None).text.replace("\n", " "))
