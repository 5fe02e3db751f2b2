"""What pandoc and mammoth read of DOCX packages.

usage: peer_views.py FOLDER NODE_MODULES   (every *.docx in it, in name order)

Per file: "file NAME", then lines "pandoc p TEXT", "pandoc link URL",
"pandoc ins TEXT", "pandoc del TEXT", "pandoc cell TEXT", and "mammoth p
TEXT", "mammoth link URL", "mammoth raw TEXT". Texts have runs of white space
joined into one space.
"""
import json
import os
import re
import subprocess
import sys


def squeeze(s):
    return " ".join(s.split())


def inline_text(inlines):
    out = []
    for i in inlines:
        t = i["t"]
        if t == "Str":
            out.append(i["c"])
        elif t in ("Space", "SoftBreak", "LineBreak"):
            out.append(" ")
        elif t in ("Emph", "Strong", "Underline", "Strikeout", "Superscript", "Subscript", "SmallCaps"):
            out.append(inline_text(i["c"]))
        elif t in ("Span", "Link"):
            out.append(inline_text(i["c"][1]))
        elif t == "Quoted":
            q = '"' if i["c"][0]["t"] == "DoubleQuote" else "'"
            out.append(q + inline_text(i["c"][1]) + q)
        elif t == "Code":
            out.append(i["c"][1])
    return "".join(out)


def walk_inlines(inlines, lines):
    for i in inlines:
        t = i["t"]
        if t == "Link":
            lines.append("pandoc link " + i["c"][2][0])
            walk_inlines(i["c"][1], lines)
        elif t == "Span":
            classes = i["c"][0][1]
            if "insertion" in classes:
                lines.append("pandoc ins " + squeeze(inline_text(i["c"][1])))
            elif "deletion" in classes:
                lines.append("pandoc del " + squeeze(inline_text(i["c"][1])))
            walk_inlines(i["c"][1], lines)
        elif t in ("Emph", "Strong", "Underline", "Strikeout", "Superscript", "Subscript", "SmallCaps"):
            walk_inlines(i["c"], lines)


def table_cells(table):
    """The block lists of a Table's cells, head, bodies and foot in order."""
    # attr, caption, colspecs, head, bodies, foot
    _, _, _, head, bodies, foot = table["c"]
    rows = list(head[1])
    for body in bodies:
        rows += body[2] + body[3]
    rows += foot[1]
    return [cell[4] for row in rows for cell in row[1]]


def walk_blocks(blocks, lines, in_cell=False):
    for b in blocks:
        t = b["t"]
        if t in ("Para", "Plain"):
            text = squeeze(inline_text(b["c"]))
            if text:
                lines.append(("pandoc cell " if in_cell else "pandoc p ") + text)
            walk_inlines(b["c"], lines)
        elif t == "Header":
            text = squeeze(inline_text(b["c"][2]))
            if text:
                lines.append(("pandoc cell " if in_cell else "pandoc p ") + text)
            walk_inlines(b["c"][2], lines)
        elif t == "Div":
            walk_blocks(b["c"][1], lines, in_cell)
        elif t == "Table":
            for cell in table_cells(b):
                walk_blocks(cell, lines, True)
        elif t in ("BulletList", "OrderedList"):
            items = b["c"] if t == "BulletList" else b["c"][1]
            for item in items:
                walk_blocks(item, lines, in_cell)
        elif t == "BlockQuote":
            walk_blocks(b["c"], lines, in_cell)


MAMMOTH = r"""
const mammoth = require("mammoth");
(async () => {
  const out = [];
  // With -e the files start at argv[1].
  for (const file of process.argv.slice(1)) {
    out.push("file " + require("path").basename(file));
    const raw = await mammoth.extractRawText({path: file});
    for (const p of raw.value.split("\n\n")) {
      const t = p.split(/\s+/).filter(Boolean).join(" ");
      if (t) out.push("mammoth raw " + t);
    }
    const html = await mammoth.convertToHtml({path: file});
    for (const m of html.value.matchAll(/<a href="([^"]*)"/g)) out.push("mammoth link " + m[1].replace(/&amp;/g, "&"));
    for (const m of html.value.matchAll(/<p>(.*?)<\/p>/g)) {
      const t = m[1].replace(/<br \/>/g, " ").replace(/<[^>]*>/g, "").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"')
                    .replace(/&amp;/g, "&").split(/\s+/).filter(Boolean).join(" ");
      if (t) out.push("mammoth p " + t);
    }
  }
  console.log(out.join("\n"));
})().catch(e => { console.error(e); process.exit(1); });
"""


def main():
    folder, modules = sys.argv[1], sys.argv[2]
    files = sorted(f for f in os.listdir(folder) if f.endswith(".docx"))
    views = {f: [] for f in files}
    for f in files:
        out = subprocess.run(["pandoc", "-f", "docx", "-t", "json", "--track-changes=all", os.path.join(folder, f)],
                             capture_output=True, text=True)
        if out.returncode != 0:
            views[f].append("pandoc error " + out.stderr.strip())
            continue
        walk_blocks(json.loads(out.stdout)["blocks"], views[f])
    env = dict(os.environ, NODE_PATH=modules)
    out = subprocess.run(["node", "-e", MAMMOTH] + [os.path.join(folder, f) for f in files], capture_output=True,
                         text=True, env=env)
    if out.returncode != 0:
        raise SystemExit("mammoth: " + out.stderr)
    current = None
    for line in out.stdout.splitlines():
        if line.startswith("file "):
            current = line[5:]
        elif current:
            views[current].append(line)
    for f in files:
        print("file " + f)
        for line in views[f]:
            print(line)


if __name__ == "__main__":
    main()
