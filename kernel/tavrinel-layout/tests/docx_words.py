#!/usr/bin/python3
"""Prints the text python-docx reads from the body of every DOCX in the
folder given, paragraphs of nested tables included, in document order:
"== NAME", then one line per paragraph."""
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
    for p in body.iter(qn("w:p")):
        print(Paragraph(p, None).text.replace("\n", " "))
