#!/usr/bin/python3
"""Reads the DOCX files LibreOffice made of our ODT files, two ways.

python-docx gives, per FILE.docx, tab-separated lines:
  FILE  run      <text> <bold> <italic> <character style>   every run of
                                          the body's paragraphs
  FILE  table    <rows> <columns> <cells spanning or merged>
  FILE  section  <width pt> <height pt>
  FILE  header   <text> / FILE footer <text>
  FILE  header-words <text> / FILE footer-words <text>   as above, but
                          outside fields and deletions, per paragraph
  FILE  marks    <text>   each body paragraph's characters outside fields
                          (but the links LibreOffice writes as fields) and
                          deletions, each but a space followed by "B"
                          and "I" where it is bold and italic as its run,
                          the run's style chain, the paragraph style's
                          chain and the defaults make it
pandoc (-f docx -t json --track-changes=all) gives:
  FILE  note     <text>     FILE link <url>
  FILE  comment  <author>   FILE insertion <author>   FILE deletion <author>
"""
import json
import os
import subprocess
import sys
import zipfile

import docx

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def toggle(rpr, tag):
    """None, or whether rPr sets the property on."""
    if rpr is None:
        return None
    e = rpr.find(W + tag)
    if e is None:
        return None
    return e.get(W + "val", "true") not in ("0", "false", "off")


class Styles:
    def __init__(self, d):
        self.by_id = {}
        root = d.styles.element
        for s in root.findall(W + "style"):
            self.by_id[s.get(W + "styleId")] = s
        self.defaults = root.find(W + "docDefaults/" + W + "rPrDefault/" + W + "rPr")
        self.default_para = next((s.get(W + "styleId") for s in root.findall(W + "style")
                                  if s.get(W + "type") == "paragraph" and s.get(W + "default") in ("1", "true")), None)

    def chain(self, sid, tag):
        seen = set()
        while sid and sid in self.by_id and sid not in seen:
            seen.add(sid)
            s = self.by_id[sid]
            v = toggle(s.find(W + "rPr"), tag)
            if v is not None:
                return v
            based = s.find(W + "basedOn")
            sid = based.get(W + "val") if based is not None else None
        return None

    def effective(self, r, pstyle, tag):
        rpr = r.find(W + "rPr")
        v = toggle(rpr, tag)
        if v is None and rpr is not None and rpr.find(W + "rStyle") is not None:
            v = self.chain(rpr.find(W + "rStyle").get(W + "val"), tag)
        if v is None:
            v = self.chain(pstyle or self.default_para, tag)
        if v is None:
            v = toggle(self.defaults, tag)
        return bool(v)


def marks(p, styles, flags=True):
    ppr = p.find(W + "pPr")
    ps = ppr.find(W + "pStyle") if ppr is not None else None
    pstyle = ps.get(W + "val") if ps is not None else None
    out = []
    field = []  # per open field: [past its separator, a link]
    for r in p.iter(W + "r"):
        owner = r.getparent()
        while owner is not None and owner.tag != W + "p":
            owner = owner.getparent()
        if owner is not p:
            continue  # a text box's paragraph
        anc = r.getparent()
        deleted = False
        while anc is not p:
            deleted = deleted or anc.tag in (W + "del", W + "moveFrom", W + "fldSimple")
            anc = anc.getparent()
        for c in r:
            if c.tag == W + "fldChar":
                kind = c.get(W + "fldCharType")
                if kind == "begin":
                    field.append([False, False])
                elif kind == "separate" and field:
                    field[-1][0] = True
                elif kind == "end" and field:
                    field.pop()
            elif c.tag == W + "instrText" and field:
                field[-1][1] = field[-1][1] or (c.text or "").strip().startswith("HYPERLINK")
            elif c.tag == W + "t" and not deleted and all(f[0] and f[1] for f in field):
                b = flags and styles.effective(r, pstyle, "b")
                i = flags and styles.effective(r, pstyle, "i")
                for ch in c.text or "":
                    out.append(ch if ch == " " else ch + ("B" if b else "") + ("I" if i else ""))
    return "".join(out)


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
    styles = Styles(d)
    for p in d.element.body.iterchildren(W + "p"):
        print("%s\tmarks\t%s" % (name, marks(p, styles)))
    for p in d.paragraphs:
        for r in p.runs:
            print("%s\trun\t%s\t%s\t%s\t%s" % (name, r.text, r.bold, r.italic, r.style.name if r.style else ""))
    for t in d.tables:
        def spanned_cell(tc):
            pr = tc.find(W + "tcPr")
            if pr is None:
                return False
            span = pr.find(W + "gridSpan")
            return pr.find(W + "vMerge") is not None or (span is not None and span.get(W + "val") not in (None, "1"))
        spanned = sum(1 for tr in t._tbl.iterchildren(W + "tr") for tc in tr.iterchildren(W + "tc") if spanned_cell(tc))
        print("%s\ttable\t%d\t%d\t%d" % (name, len(t.rows), len(t.columns), spanned))
    for s in d.sections:
        print("%s\tsection\t%.1f\t%.1f" % (name, s.page_width.pt, s.page_height.pt))
        print("%s\theader\t%s" % (name, " ".join(p.text for p in s.header.paragraphs)))
        print("%s\tfooter\t%s" % (name, " ".join(p.text for p in s.footer.paragraphs)))
        for kind, part in (("header", s.header), ("footer", s.footer)):
            words = " ".join(marks(p._p, styles, False) for p in part.paragraphs)
            print("%s\t%s-words\t%s" % (name, kind, " ".join(words.split())))
    # pandoc only where there is something for it to read.
    with zipfile.ZipFile(path) as z:
        body = z.read("word/document.xml")
        parts = set(z.namelist())
    if not ({"word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"} & parts) and not any(
            m in body for m in (b"<w:hyperlink", b"HYPERLINK", b"<w:ins ", b"<w:del ", b"<w:moveFrom", b"<w:moveTo")):
        continue
    out = subprocess.run(["pandoc", "-f", "docx", "-t", "json", "--track-changes=all", path],
                         capture_output=True, check=True)
    walk(json.loads(out.stdout)["blocks"], name)
