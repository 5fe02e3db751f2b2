#!/usr/bin/python3
"""Writes a seeded corpus of HTML chunks into a folder and what pandoc reads
of each: "chunk NAME", then one "block WORDS" per paragraph, heading, list
item paragraph and table cell in reading order (words joined by one space;
empty blocks left out)."""
import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docx_write"))
from peer_views import inline_text, table_cells  # noqa: E402

WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "ёлка", "дом"]
ENTITIES = [("&amp;", "&"), ("&lt;", "<"), ("&gt;", ">"), ("&eacute;", "é"), ("&#233;", "é"), ("&#x44E;", "ю"),
            ("&copy;", "©")]


def words(rng, n=None):
    out = []
    for _ in range(n or rng.randint(1, 5)):
        if rng.random() < 0.15:
            out.append(rng.choice(ENTITIES)[0])
        else:
            out.append(rng.choice(WORDS))
    return " ".join(out)


def inline(rng):
    kind = rng.randint(0, 7)
    w = words(rng)
    if kind == 0:
        return "<b>%s</b>" % w
    if kind == 1:
        return "<strong>%s</strong>" % w
    if kind == 2:
        return "<i>%s</i>" % w
    if kind == 3:
        return "<em>%s</em>" % w
    if kind == 4:
        return "<u>%s</u>" % w
    if kind == 5:
        return "<!-- %s -->" % words(rng)
    return w


def line(rng):
    return " ".join(inline(rng) for _ in range(rng.randint(1, 3)))


def list_block(rng, depth):
    tag = rng.choice(["ul", "ol"])
    items = []
    for _ in range(rng.randint(1, 3)):
        item = line(rng)
        if depth < 2 and rng.random() < 0.3:
            item += list_block(rng, depth + 1)
        items.append("<li>%s</li>" % item)
    return "<%s>%s</%s>" % (tag, "".join(items), tag)


def block(rng):
    kind = rng.randint(0, 9)
    if kind == 7:
        return "<pre>%s\n%s</pre>" % (words(rng), words(rng))
    if kind == 8:
        return "<p>%s < %s > %s</p>" % (words(rng), words(rng), words(rng))
    if kind == 9:
        return "<p>%s <b>%s" % (words(rng), words(rng))
    if kind == 0:
        return "<p>%s</p>" % line(rng)
    if kind == 1:
        n = rng.randint(1, 6)
        return "<h%d>%s</h%d>" % (n, line(rng), n)
    if kind == 2:
        return list_block(rng, 0)
    if kind == 3:
        rows = []
        for r in range(rng.randint(1, 3)):
            cell = "th" if r == 0 and rng.random() < 0.5 else "td"
            rows.append("<tr>%s</tr>" % "".join("<%s>%s</%s>" % (cell, line(rng), cell) for _ in range(rng.randint(1, 3))))
        return "<table border=\"%d\">%s</table>" % (rng.randint(0, 2), "".join(rows))
    if kind == 4:
        return "<p>%s<br>%s</p>" % (line(rng), line(rng))
    if kind == 5:
        return "<script>var x = '%s';</script><style>p { color: red }</style><p>%s</p>" % (words(rng), line(rng))
    return "<div>%s</div>" % line(rng)


def pandoc_blocks(blocks, out):
    for b in blocks:
        t = b["t"]
        if t in ("Para", "Plain"):
            out.append(inline_text(b["c"]))
        elif t == "CodeBlock":
            out.append(b["c"][1])
        elif t == "Header":
            out.append(inline_text(b["c"][2]))
        elif t in ("BulletList", "OrderedList"):
            items = b["c"] if t == "BulletList" else b["c"][1]
            for item in items:
                pandoc_blocks(item, out)
        elif t == "Div":
            pandoc_blocks(b["c"][1], out)
        elif t == "Table":
            for cell in table_cells(b):
                pandoc_blocks(cell, out)


folder = sys.argv[1]
for seed in range(int(sys.argv[2])):
    rng = random.Random(seed)
    html = "<html><head><title>%s</title></head><body>%s</body></html>" % (
        words(rng), "".join(block(rng) for _ in range(rng.randint(2, 8))))
    name = "chunk%03d.html" % seed
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(html)
    out = subprocess.run(["pandoc", "-f", "html", "-t", "json", os.path.join(folder, name)], capture_output=True,
                         check=True).stdout
    blocks = []
    pandoc_blocks(json.loads(out)["blocks"], blocks)
    print("chunk " + name)
    for b in blocks:
        w = " ".join(b.split())
        if w:
            print("block " + w)
