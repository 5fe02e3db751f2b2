"""Checks DOCX packages our writer made, with zipfile, lxml, xmllint and
python-docx, and prints what python-docx sees of each.

usage: check_packages.py FOLDER   (every *.docx in it, in name order)

Per file: "file NAME", then "error ..." for every structural fault found, then
the view: "p TEXT" per body paragraph, "r TEXT|b|i|u|sz|color|hl" per run
that python-docx lists (adjacent runs of equal formatting joined), "t ROW
CELLS" per table row, "sect ..." per section, "style NAME<BASE" per style.
"""
import ast
import inspect
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import docx
import docx.oxml.section
import docx.oxml.settings
import docx.oxml.styles
import docx.oxml.table
import docx.oxml.text.font
import docx.oxml.text.parfmt
from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
ZQ = "urn:tavrineloffice:word:alignment:v1"
REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def tag_seq(module, name):
    # python-docx deletes _tag_seq after building its classes; read it back
    # from the module's source.
    tree = ast.parse(inspect.getsource(module))
    for node in ast.walk(tree):
        if isinstance(node, ast.ClassDef) and node.name == name:
            for b in node.body:
                if isinstance(b, ast.Assign) and getattr(b.targets[0], "id", "") == "_tag_seq":
                    return list(ast.literal_eval(b.value))
    raise SystemExit("no _tag_seq for " + name)


ORDERS = {
    "rPr": tag_seq(docx.oxml.text.font, "CT_RPr"),
    "pPr": tag_seq(docx.oxml.text.parfmt, "CT_PPr"),
    # The header and footer references come first (EG_HdrFtrReferences).
    "sectPr": ["w:headerReference", "w:footerReference"] + tag_seq(docx.oxml.section, "CT_SectPr"),
    "settings": tag_seq(docx.oxml.settings, "CT_Settings"),
    "style": tag_seq(docx.oxml.styles, "CT_Style"),
    "tblPr": tag_seq(docx.oxml.table, "CT_TblPr"),
    "tcPr": tag_seq(docx.oxml.table, "CT_TcPr"),
    # ECMA-376 Part 1, CT_Compat: the order of the children we write.
    "compat": ["w:suppressSpBfAfterPgBrk", "w:doNotUseHTMLParagraphAutoSpacing", "w:splitPgBreakAndParaMark",
               "w:compatSetting"],
}


def qname(el):
    q = etree.QName(el)
    if q.namespace == W:
        return "w:" + q.localname
    return "{%s}%s" % (q.namespace, q.localname)


def check_orders(root, part, errors):
    for local, order in ORDERS.items():
        for el in root.iter("{%s}%s" % (W, local)):
            # header and footer references may repeat
            last = -1
            for child in el:
                if not isinstance(child.tag, str) or etree.QName(child).namespace == ZQ:
                    continue
                name = qname(child)
                if name not in order:
                    errors.append("%s: w:%s holds %s, which its order does not list" % (part, local, name))
                    continue
                at = order.index(name)
                if at < last:
                    errors.append("%s: w:%s has %s out of order" % (part, local, name))
                last = max(last, at)


def structure(path, errors):
    z = zipfile.ZipFile(path)
    names = [i.filename for i in z.infolist()]
    if names[:4] != ["[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels"]:
        errors.append("first entries: %r" % names[:4])
    rest = names[4:]
    media = [n for n in rest if n.startswith("word/media/")]
    generated = [n for n in rest if n not in media and (
        re.fullmatch(r"word/(header\d+|footer\d+|footnotes|endnotes|comments)\.xml", n)
        or re.fullmatch(r"word/_rels/(header\d+|footer\d+|footnotes|endnotes|comments)\.xml\.rels", n)
        or n in ("word/commentsExtended.xml", "word/styles.xml", "word/settings.xml", "word/theme/theme1.xml",
                 "word/numbering.xml"))]
    kept = [n for n in rest if n not in media and n not in generated]
    if rest != generated + kept + media:
        errors.append("entry order: %r" % rest)
    if kept != sorted(kept) or media != sorted(media):
        errors.append("kept parts or media out of name order")
    for info in z.infolist():
        head = z.read(info.filename)[:8]
        picture = head.startswith(b"\x89PNG") or head.startswith(b"\xff\xd8") or head.startswith(b"GIF8")
        if picture and info.compress_type != zipfile.ZIP_STORED:
            errors.append("%s: a picture is deflated" % info.filename)
    types = etree.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.iter("{%s}Default" % CT)}
    overrides = {o.get("PartName"): o.get("ContentType") for o in types.iter("{%s}Override" % CT)}
    for ext in defaults:
        if "/" in ext:
            errors.append("Default extension with a slash: " + ext)
    for n in names:
        if n == "[Content_Types].xml":
            continue
        ext = n.rsplit(".", 1)[-1].lower() if "." in n.rsplit("/", 1)[-1] else None
        if "/" + n not in overrides and ext not in defaults:
            errors.append("no content type: " + n)
    for rels in [n for n in names if n.endswith(".rels")]:
        root = etree.fromstring(z.read(rels))
        folder = rels.split("_rels/")[0]
        entries = list(root.iter("{%s}Relationship" % REL))
        for r in entries:
            if r.get("TargetMode") == "External":
                continue
            target = os.path.normpath(os.path.join(folder, r.get("Target"))).replace("\\", "/")
            if target not in names:
                errors.append("%s: %s points at %s, not an entry" % (rels, r.get("Id"), target))
        ids = [r.get("Id") for r in entries]
        if rels == "_rels/.rels":
            if not ids or ids[0] != "rId1" or not entries[0].get("Type").endswith("/officeDocument"):
                errors.append("package relationships do not start with rId1 to the main part")
        body = [i for i in ids if i.startswith("rIdB")]
        if body != ["rIdB%d" % (k + 1) for k in range(len(body))]:
            errors.append("%s: body ids %r" % (rels, body))
        for k, i in enumerate(ids):
            if not i.startswith("rIdB") and i != "rId%d" % (k + 1):
                errors.append("%s: id %s at position %d" % (rels, i, k + 1))
    parts = {}
    for n in names:
        if n.endswith(".xml") or n.endswith(".rels"):
            parts[n] = z.read(n)
    for n, data in parts.items():
        try:
            root = etree.fromstring(data)
        except etree.XMLSyntaxError as e:
            errors.append("%s: %s" % (n, e))
            continue
        if n.startswith("word/"):
            check_orders(root, n, errors)
    return parts


def lint(all_parts, errors_of):
    # One xmllint call for every part of every package.
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for (doc, n), data in all_parts.items():
            p = os.path.join(tmp, "%d.xml" % len(paths))
            with open(p, "wb") as f:
                f.write(data)
            paths[p] = (doc, n)
        if not paths:
            return
        out = subprocess.run(["xmllint", "--noout"] + list(paths), capture_output=True, text=True)
        for line in out.stderr.splitlines():
            p = line.split(":", 1)[0]
            if p in paths:
                doc, n = paths[p]
                errors_of[doc].append("xmllint %s: %s" % (n, line.split(":", 2)[-1].strip()))


def paragraph_text(p):
    out = []
    for el in p._p.iter():
        if not isinstance(el.tag, str):
            continue
        tag = qname(el)
        # text boxes are stories of their own
        if any(qname(a) == "w:txbxContent" for a in el.iterancestors()):
            continue
        if tag == "w:t":
            out.append(el.text or "")
        elif tag == "w:tab" and qname(el.getparent()) == "w:r":
            out.append("\t")
        elif tag == "w:br":
            out.append("\n")
    return "".join(out)


def fmt(v):
    return "-" if v is None else ("1" if v is True else "0" if v is False else str(v))


def highlight(run):
    try:
        h = run.font.highlight_color
    except Exception as e:  # a value python-docx cannot map
        return "?" + type(e).__name__
    return "-" if h is None else str(h).split(" ")[0]


def runs(p):
    merged = []
    for r in p.runs:
        if r.text == "":
            continue
        size = r.font.size
        key = "|".join([fmt(r.bold), fmt(r.italic), fmt(r.underline),
                        fmt(None if size is None else int(round(size.pt * 2))),
                        fmt(r.font.color.rgb if r.font.color.type is not None else None), highlight(r)])
        if merged and merged[-1][1] == key:
            merged[-1][0] += r.text
        else:
            merged.append([r.text, key])
    return merged


def story(paragraphs):
    return "/".join(p.text for p in paragraphs)


def view(path):
    d = docx.Document(path)
    lines = []
    for p in d.paragraphs:
        lines.append("p " + repr(paragraph_text(p)))
        for text, key in runs(p):
            lines.append("r %r|%s" % (text, key))
    for t in d.tables:
        for i, row in enumerate(t.rows):
            lines.append("t %d %s" % (i, "|".join(repr(c.text) for c in row.cells)))
    for s in d.sections:
        lines.append("sect %s %s %s %s %s %s %s" % (
            s.page_width, s.page_height, "landscape" if s.orientation == 1 else "portrait",
            s.top_margin, s.right_margin, s.bottom_margin, s.left_margin))
        lines.append("hf %r %r %r %r %r %r" % (
            story(s.header.paragraphs), story(s.footer.paragraphs),
            story(s.first_page_header.paragraphs), story(s.first_page_footer.paragraphs),
            story(s.even_page_header.paragraphs), story(s.even_page_footer.paragraphs)))
    for s in d.styles:
        try:
            base = s.base_style
            lines.append("style %s<%s" % (s.name, base.name if base is not None else ""))
        except etree.XPathEvalError:
            # python-docx builds an XPath from the id: one with a quote breaks it
            lines.append("style %s<?" % s.name)
    return lines


def main():
    folder = sys.argv[1]
    files = sorted(f for f in os.listdir(folder) if f.endswith(".docx"))
    errors = {f: [] for f in files}
    parts = {}
    views = {}
    for f in files:
        path = os.path.join(folder, f)
        for n, data in structure(path, errors[f]).items():
            parts[(f, n)] = data
        try:
            views[f] = view(path)
        except Exception as e:
            errors[f].append("python-docx: %s: %s" % (type(e).__name__, e))
            views[f] = []
    lint(parts, errors)
    for f in files:
        print("file " + f)
        for e in errors[f]:
            print("error " + e)
        for line in views[f]:
            print(line)


main()
