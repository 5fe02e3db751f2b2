#!/usr/bin/python3
"""Reads the DOCX files LibreOffice made of our ODT files, two ways.

python-docx gives, per FILE.docx, tab-separated lines:
  FILE  run      <text> <bold> <italic> <character style>   every run of
                                          the body's paragraphs
  FILE  table    <rows> <columns> <spanned cells>
  FILE  section  <width pt> <height pt>
  FILE  header   <text> / FILE footer <text>
pandoc (-f docx -t json --track-changes=all) gives:
  FILE  note     <text>     FILE link <url>
  FILE  comment  <author>   FILE insertion <author>   FILE deletion <author>
"""
import json
import os
import subprocess
import sys

import docx


def flat(inlines):
    out = []
    for i in inlines:
        t = i.get("t")
        if t == "Str":
            out.append(i["c"])
        elif t in ("Space", "SoftBreak", "LineBreak"):
            out.append(" ")
        elif t in ("Emph", "Strong", "Underline", "Strikeout", "SmallCaps", "Superscript", "Subscript"):
            out.append(flat(i["c"]))
        elif t in ("Span", "Link"):
            out.append(flat(i["c"][1]))
    return "".join(out)


def blocks_text(blocks):
    return " ".join(flat(b["c"]) for b in blocks if b.get("t") in ("Para", "Plain"))


def walk(node, name):
    if isinstance(node, list):
        for n in node:
            walk(n, name)
        return
    if not isinstance(node, dict):
        return
    t = node.get("t")
    if t == "Note":
        print("%s\tnote\t%s" % (name, blocks_text(node["c"])))
    elif t == "Link":
        print("%s\tlink\t%s" % (name, node["c"][2][0]))
    elif t == "Span":
        (ident, classes, attrs) = node["c"][0]
        author = dict(attrs).get("author", "")
        for kind in ("comment-start", "insertion", "deletion"):
            if kind in classes:
                print("%s\t%s\t%s" % (name, kind.replace("-start", ""), author))
    for v in node.values():
        walk(v, name)


for file in sorted(os.listdir(sys.argv[1])):
    if not file.endswith(".docx"):
        continue
    path = os.path.join(sys.argv[1], file)
    name = file[:-5]
    d = docx.Document(path)
    for p in d.paragraphs:
        for r in p.runs:
            print("%s\trun\t%s\t%s\t%s\t%s" % (name, r.text, r.bold, r.italic, r.style.name if r.style else ""))
    for t in d.tables:
        spanned = sum(1 for tc in t._tbl.iter() if tc.tag.endswith("}gridSpan") or tc.tag.endswith("}vMerge"))
        print("%s\ttable\t%d\t%d\t%d" % (name, len(t.rows), len(t.columns), spanned))
    for s in d.sections:
        print("%s\tsection\t%.1f\t%.1f" % (name, s.page_width.pt, s.page_height.pt))
        print("%s\theader\t%s" % (name, " ".join(p.text for p in s.header.paragraphs)))
        print("%s\tfooter\t%s" % (name, " ".join(p.text for p in s.footer.paragraphs)))
    out = subprocess.run(["pandoc", "-f", "docx", "-t", "json", "--track-changes=all", path],
                         capture_output=True, check=True)
    walk(json.loads(out.stdout)["blocks"], name)
