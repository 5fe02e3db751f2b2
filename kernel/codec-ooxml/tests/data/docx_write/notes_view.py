#!/usr/bin/python3
"""What pandoc reads of the notes and comments of each DOCX in a folder.

usage: notes_view.py FOLDER   (every *.docx in it, in name order)

Per file: "file NAME", then in reading order "note TEXT" for each note,
"comment AUTHOR: TEXT" for each comment and "range ID TEXT" for the text a
comment's range covers. Texts have runs of white space joined.
"""
import json
import os
import subprocess
import sys

from peer_views import inline_text, squeeze


def text(inlines):
    # A comment's own text is not part of the text around it.
    return inline_text([i for i in inlines if not (i["t"] == "Span" and "comment-start" in i["c"][0][1])])


def block_text(blocks):
    parts = []
    for b in blocks:
        if b["t"] in ("Para", "Plain"):
            parts.append(text(b["c"]))
    return squeeze(" ".join(parts))


def inlines(seq, lines, ranges):
    for i in seq:
        t = i["t"]
        if t == "Note":
            lines.append("note " + block_text(i["c"]))
            continue
        if t == "Span":
            attrs = dict(i["c"][0][2])
            classes = i["c"][0][1]
            if "comment-start" in classes:
                lines.append("comment %s: %s" % (attrs.get("author", ""), squeeze(text(i["c"][1]))))
                ranges[i["c"][0][0]] = []
                continue
            if "comment-end" in classes:
                key = i["c"][0][0]
                if key in ranges:
                    lines.append("range %s %s" % (key, squeeze("".join(ranges.pop(key)))))
                continue
        piece = text([i])
        for acc in ranges.values():
            acc.append(piece)
        if t in ("Emph", "Strong", "Underline", "Strikeout", "Superscript", "Subscript", "SmallCaps"):
            inlines(i["c"], lines, {})
        elif t == "Span":
            inlines(i["c"][1], lines, {})


def blocks(seq, lines, ranges):
    for b in seq:
        if b["t"] in ("Para", "Plain"):
            inlines(b["c"], lines, ranges)
        elif b["t"] == "Div":
            blocks(b["c"][1], lines, ranges)


for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith(".docx"):
        continue
    print("file " + name)
    out = subprocess.run(["pandoc", "-f", "docx", "-t", "json", "--track-changes=all",
                          os.path.join(sys.argv[1], name)], capture_output=True, check=True).stdout
    lines = []
    blocks(json.loads(out)["blocks"], lines, {})
    for line in lines:
        print(line)
