#!/usr/bin/python3
"""The built-in templates as other programs read them: the parts and their
compression (zipfile), the core properties and the page (the XML itself),
the paragraphs and tables (python-docx); with --office, one LibreOffice call
converts all of them to PDF, each one page (pdfinfo), and pandoc's plain
text of each holds its placeholders."""
import glob
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from xml.etree import ElementTree as ET

import docx

# The packages are named by catalogue row; the ids come from the script that
# made them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tools", "templates"))
from content import TEMPLATES  # noqa: E402

PARTS = sorted([
    "[Content_Types].xml", "_rels/.rels", "customXml/_rels/item1.xml.rels", "customXml/item1.xml",
    "customXml/itemProps1.xml", "docProps/app.xml", "docProps/core.xml", "docProps/thumbnail.jpeg",
    "word/_rels/document.xml.rels", "word/document.xml", "word/fontTable.xml", "word/numbering.xml",
    "word/settings.xml", "word/styles.xml", "word/stylesWithEffects.xml", "word/theme/theme1.xml",
    "word/webSettings.xml",
])
WITH_TABLE = {
    "resume-a4", "project-report", "meeting-minutes", "cover-letter-a4", "project-plan-a4", "cost-estimate-a4",
    "terms-of-reference-a4", "meeting-agenda-a4", "commercial-offer-a4", "document-register-a4",
    "instruction-order-a4", "service-acceptance-a4", "reconciliation-act-a4", "disagreement-protocol-a4",
}
NS = {
    "cp": "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
    "dc": "http://purl.org/dc/elements/1.1/",
    "dcterms": "http://purl.org/dc/terms/",
    "w": "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def ident_of(path):
    return TEMPLATES[int(os.path.basename(path)[:-5])][0]


def placeholders(z):
    text = "".join(t.text or "" for t in ET.fromstring(z.read("word/document.xml")).iter(f"{{{NS['w']}}}t"))
    return set(re.findall(r"\[[^\]]+\]", text))


def check_package(path):
    ident = ident_of(path)
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        check(sorted(i.filename for i in infos) == PARTS, f"{ident}: parts {[i.filename for i in infos]}")
        for i in infos:
            check(i.compress_type == zipfile.ZIP_DEFLATED, f"{ident}: {i.filename} not DEFLATE")
        core = ET.fromstring(z.read("docProps/core.xml"))
        value = lambda tag: (core.find(tag, NS).text if core.find(tag, NS) is not None else None)
        check(bool(value("dc:title")), f"{ident}: no title")
        check(bool(value("dc:subject")), f"{ident}: no subject")
        for tag, want in [("dc:creator", "Quobrix"), ("cp:lastModifiedBy", "Quobrix"),
                          ("cp:keywords", "editable-template"), ("cp:revision", "1"),
                          ("dcterms:created", "2026-10-07T00:00:00Z"), ("dcterms:modified", "2026-10-07T00:00:00Z")]:
            check(value(tag) == want, f"{ident}: {tag} is {value(tag)!r}")
        body = ET.fromstring(z.read("word/document.xml")).find("w:body", NS)
        sect = body.find("w:sectPr", NS)
        w = lambda el, a: el.get(f"{{{NS['w']}}}{a}")
        size, margins = sect.find("w:pgSz", NS), sect.find("w:pgMar", NS)
        a4 = ident.endswith("-a4")
        want = (("11906", "16838"), ("1134", "1134", "1134", "1134")) if a4 else \
               (("12240", "15840"), ("1008", "1440", "1008", "1440"))
        check((w(size, "w"), w(size, "h")) == want[0], f"{ident}: page {w(size, 'w')} x {w(size, 'h')}")
        check(tuple(w(margins, a) for a in ("top", "right", "bottom", "left")) == want[1], f"{ident}: margins")
        check((w(margins, "header"), w(margins, "footer")) == ("720", "720"), f"{ident}: header distance")
        check(placeholders(z), f"{ident}: no placeholder")
    d = docx.Document(path)
    count = len(d.paragraphs) + sum(len(c.paragraphs) for t in d.tables for r in t.rows for c in r.cells)
    check(6 <= count <= 23, f"{ident}: {count} paragraphs")
    check(len(d.tables) == (1 if ident in WITH_TABLE else 0), f"{ident}: {len(d.tables)} tables")
    check(d.core_properties.title == value("dc:title"), f"{ident}: python-docx reads another title")


def check_office(paths):
    out = tempfile.mkdtemp()
    profile = tempfile.mkdtemp()
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", out] + paths, capture_output=True, timeout=600)
    for path in paths:
        ident = ident_of(path)
        pdf = os.path.join(out, os.path.basename(path)[:-5] + ".pdf")
        if not os.path.exists(pdf):
            check(False, f"{ident}: LibreOffice did not convert it")
            continue
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
        check(pages and pages.group(1) == "1", f"{ident}: {pages.group(1) if pages else '?'} pages")
        text = subprocess.run(["pandoc", "-s", "-f", "docx", "-t", "plain", "--wrap=none", path],
                              capture_output=True, text=True, timeout=120).stdout
        flat = " ".join(text.split())
        with zipfile.ZipFile(path) as z:
            for p in placeholders(z):
                check(" ".join(p.split()) in flat, f"{ident}: pandoc lost {p}")


def main():
    folder = sys.argv[1]
    paths = sorted(glob.glob(os.path.join(folder, "*.docx")))
    check(len(paths) == 30, f"{len(paths)} packages")
    if "--office" in sys.argv:
        check_office(paths)
    else:
        for p in paths:
            check_package(p)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
