#!/usr/bin/python3
"""Bookmarks, links, page fields, a footnote, comments and tracked changes
made through ctypes, saved as DOCX and read back with lxml: the bookmark
names, internal anchors and the exact external address, PAGE and NUMPAGES
field codes, the footnotes part, every comment's author, initials, date and
text, insertions and deletions with their author; then accepting and
rejecting every change gives the texts a python model of the edits predicts.
With --office, LibreOffice's PDF of the saved file shows each page's number
and the page count in the footer (pdftotext), and it has a link annotation
(pikepdf) for the external address and one for the link to the bookmark.
Usage: review_docx.py <libtavrinel.so> [--office]"""
import ctypes
import json
import os
import subprocess
import sys
import tempfile
import urllib.parse
import zipfile

from lxml import etree

import tavrinel_ctypes as t

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
EXTERNAL = "https://example.org/путь?q=1&x=<2>"
SIGNATURES = {
    "tavrinel_doc_insert_bookmark": (ctypes.c_int, (t.D, ctypes.c_char_p)),
    "tavrinel_doc_insert_link": (ctypes.c_int, (t.D, ctypes.c_char_p, ctypes.c_char_p)),
    "tavrinel_doc_insert_page_field": (ctypes.c_int, (t.D, ctypes.c_uint32)),
    "tavrinel_doc_insert_footnote": (ctypes.c_int, (t.D,)),
    "tavrinel_doc_set_story": (ctypes.c_int, (t.D, ctypes.c_uint32)),
    "tavrinel_doc_add_comment": (ctypes.c_int, (t.D, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                                ctypes.POINTER(ctypes.c_int32))),
    "tavrinel_doc_set_tracking": (ctypes.c_int, (t.D, ctypes.c_char_p, ctypes.c_size_t)),
    "tavrinel_doc_resolve_revisions": (ctypes.c_int, (t.D, ctypes.c_uint8, ctypes.c_uint8)),
    "tavrinel_doc_move": (ctypes.c_int, (t.D, ctypes.c_uint32, ctypes.c_uint8)),
    "tavrinel_doc_edit_header_footer": (ctypes.c_int, (t.D, ctypes.c_uint32, ctypes.c_uint8)),
    "tavrinel_doc_page_count": (ctypes.c_uint32, (t.D,)),
}
PDF_LINKS = """
import json, sys
import pikepdf
with pikepdf.open(sys.argv[1]) as p:
    pages = {page.objgen: i for i, page in enumerate(p.pages)}
    links = []
    for i, page in enumerate(p.pages):
        for a in page.get("/Annots", []):
            if a.get("/Subtype") != "/Link":
                continue
            link = {"page": i, "rect": [float(x) for x in a.Rect]}
            if "/A" in a and "/URI" in a.A:
                link["uri"] = str(a.A.URI)
            dest = a.get("/Dest") if "/Dest" in a else (a.A.get("/D") if "/A" in a else None)
            if isinstance(dest, pikepdf.Array) and len(dest) >= 4 and dest[1] == "/XYZ":
                link["to"] = [pages.get(dest[0].objgen), float(dest[3])]
            links.append(link)
    print(json.dumps({"links": links, "pages": len(p.pages)}))
"""
# The tools run without the sanitizer's runtime the library needs.
TOOLS_ENV = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}


def ok(status, lib, what):
    assert status == 0, (what, status, t.last_error(lib))


def q(name):
    return "{%s}%s" % (W, name)


def office_check(folder, path, pages):
    """LibreOffice's PDF of the saved file, one call."""
    out = os.path.join(folder, "office")
    profile = tempfile.mkdtemp()
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", out, path], capture_output=True, timeout=600, env=TOOLS_ENV)
    pdf = os.path.join(out, "review.pdf")
    assert os.path.exists(pdf), "LibreOffice did not convert review.docx"
    # pikepdf runs apart: its exceptions trip the sanitizer's runtime loaded here.
    listing = subprocess.run([sys.executable, "-c", PDF_LINKS, pdf], capture_output=True, text=True,
                             env=TOOLS_ENV, check=True).stdout
    found = json.loads(listing)
    links, count = found["links"], found["pages"]
    # The external link has one annotation (LibreOffice writes the address
    # percent-encoded); left of it on its line, the link to the bookmark at
    # the start of that paragraph goes to that line. The footnote's marks
    # have links of their own.
    external = [link for link in links if "uri" in link]
    assert [urllib.parse.unquote(link["uri"]) for link in external] == [EXTERNAL], links
    line = external[0]["rect"]
    inside = [link for link in links if "to" in link and link["page"] == 0 and link["rect"][1] == line[1]
              and link["rect"][2] <= line[0]]
    assert len(inside) == 1, links
    assert inside[0]["to"][0] == 0 and line[1] <= inside[0]["to"][1] <= line[3] + 1, links
    assert count == pages, (count, pages)
    for page in range(1, count + 1):
        text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-raw", pdf, "-"], capture_output=True,
                              text=True, env=TOOLS_ENV).stdout
        lines = [" ".join(line.split()) for line in text.splitlines() if line.strip()]
        assert lines and lines[-1] == f"{page} / {count}", (page, lines[-3:])


def main():
    lib = t.library()
    if not t.fonts_ready():
        print("skipped: no font bundle (QUOBRIX_FONTS_DIR)")
        return
    for name, (result, arguments) in SIGNATURES.items():
        f = getattr(lib, name)
        f.restype, f.argtypes = result, list(arguments)
    d = t.Doc(lib)
    ok(d.type("Start here and there"), lib, "type")
    sel = lambda a, b: ok(lib.tavrinel_doc_select_para(d.handle, 0, a, b), lib, "select")
    sel(0, 5)
    ok(lib.tavrinel_doc_insert_bookmark(d.handle, "Начало".encode()), lib, "bookmark")
    sel(0, 0)
    ok(lib.tavrinel_doc_insert_bookmark(d.handle, b"top_1"), lib, "bookmark 2")
    text = d.para_text(0)
    here = text.index("here")
    sel(here, here + 4)
    ok(lib.tavrinel_doc_insert_link(d.handle, " #top_1 ".encode(), None), lib, "internal link")
    text = d.para_text(0)
    there = text.index("there")
    sel(there, there + 5)
    ok(lib.tavrinel_doc_insert_link(d.handle, EXTERNAL.encode(), b"tip"), lib, "external link")
    sel(0, 0)
    ok(lib.tavrinel_doc_add_comment(d.handle, "первая\nвторая".encode(), "Анна".encode(), b"A", None), lib, "comment")
    n = len(d.para_text(0))
    sel(n, n)
    ok(lib.tavrinel_doc_insert_page_field(d.handle, 0), lib, "page")
    ok(lib.tavrinel_doc_insert_page_field(d.handle, 1), lib, "pages")
    ok(lib.tavrinel_doc_insert_footnote(d.handle), lib, "footnote")
    ok(d.type("note text"), lib, "note text")
    # Pages enough for the footer's numbers, then the page fields in the footer.
    ok(lib.tavrinel_doc_select_para(d.handle, 0, 0, 0), lib, "back to the body")
    ok(lib.tavrinel_doc_move(d.handle, 12, 0), lib, "story end")
    for i in range(90):
        ok(lib.tavrinel_doc_key(d.handle, 3, 0), lib, "enter")
        ok(d.type(f"filler line {i}"), lib, "filler")
    pages = lib.tavrinel_doc_page_count(d.handle)
    assert pages >= 2, pages
    ok(lib.tavrinel_doc_edit_header_footer(d.handle, 0, 1), lib, "footer")
    ok(lib.tavrinel_doc_insert_page_field(d.handle, 0), lib, "footer page")
    ok(d.type(" / "), lib, "footer text")
    ok(lib.tavrinel_doc_insert_page_field(d.handle, 1), lib, "footer pages")
    # Back to the body for the tracked edits.
    ok(lib.tavrinel_doc_select_para(d.handle, 0, 0, 0), lib, "back to the body")
    ok(lib.tavrinel_doc_key(d.handle, 3, 0), lib, "enter")  # a new first paragraph
    ok(lib.tavrinel_doc_select_para(d.handle, 0, 0, 0), lib, "first")
    ok(d.type("keep gone"), lib, "typed")
    before_tracking = d.para_text(0)
    author = "Рецензент".encode()
    ok(lib.tavrinel_doc_set_tracking(d.handle, author, len(author)), lib, "tracking")
    sel(5, 9)
    ok(lib.tavrinel_doc_key(d.handle, 2, 0), lib, "tracked delete")
    sel(0, 0)
    ok(d.type("new "), lib, "tracked insert")

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "review.docx")
        ok(lib.tavrinel_doc_save_docx(d.handle, path.encode()), lib, "save")
        with zipfile.ZipFile(path) as z:
            body = etree.fromstring(z.read("word/document.xml"))
            rels = etree.fromstring(z.read("word/_rels/document.xml.rels"))
            names = [b.get(q("name")) for b in body.iter(q("bookmarkStart"))]
            assert "Начало" in names and "top_1" in names, names
            links = list(body.iter(q("hyperlink")))
            anchors = [h.get(q("anchor")) for h in links if h.get(q("anchor"))]
            assert anchors == ["top_1"], anchors
            ids = [h.get("{%s}id" % R) for h in links if h.get("{%s}id" % R)]
            targets = {r.get("Id"): r.get("Target") for r in rels.iter("{%s}Relationship" % PR)}
            assert [targets[i] for i in ids] == [EXTERNAL], (ids, targets)
            codes = " ".join((x.text or "") for x in body.iter(q("instrText")))
            codes += " " + " ".join(f.get(q("instr")) or "" for f in body.iter(q("fldSimple")))
            assert "PAGE" in codes.split() and "NUMPAGES" in codes.split(), codes
            notes = etree.fromstring(z.read("word/footnotes.xml"))
            assert "note text" in "".join(notes.itertext()), "footnote"
            comments = etree.fromstring(z.read("word/comments.xml"))
            found = [(c.get(q("author")), c.get(q("initials")), c.get(q("date")),
                      [ "".join(p.itertext()) for p in c.iter(q("p"))]) for c in comments.iter(q("comment"))]
            assert len(found) == 1 and found[0][0] == "Анна" and found[0][1] == "A", found
            assert found[0][2] and found[0][2].endswith("Z") and len(found[0][2]) == 20, found
            assert found[0][3] == ["первая", "вторая"], found
            ins = [e.get(q("author")) for e in body.iter(q("ins"))]
            dels = [e.get(q("author")) for e in body.iter(q("del"))]
            assert ins and dels and set(ins + dels) == {"Рецензент"}, (ins, dels)
        if "--office" in sys.argv:
            office_check(folder, path, pages)
    # The model of the typed edits: "gone" deleted, "new " inserted at the start.
    accepted = "new " + before_tracking[:5] + before_tracking[9:]
    ok(lib.tavrinel_doc_resolve_revisions(d.handle, 1, 1), lib, "accept")
    assert d.para_text(0) == accepted, (d.para_text(0), accepted)
    ok(lib.tavrinel_doc_undo(d.handle, None), lib, "undo")
    ok(lib.tavrinel_doc_resolve_revisions(d.handle, 0, 1), lib, "reject")
    assert d.para_text(0) == before_tracking, (d.para_text(0), before_tracking)
    d.close()
    print("ok")


main()
