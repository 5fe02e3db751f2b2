#!/usr/bin/python3
"""Writes the documents the writer's file tests open, into tests/data/files:
a DOCX of headings, plain paragraphs and two sections and one of links from python3-docx, an
ODT from python3-odf and its OTT template from LibreOffice Writer, and the
damaged ones (a cut DOCX is the kernel tests' own): an ODT whose "mimetype"
names another type, a ZIP bomb (one entry inflating to 2 GiB) and a DOCX whose main
part is 1 GiB of one element. locked.docx is the writer's own encrypted save
(password "ключ"), copied from what start_test's AnEncryptedPathShowsThePasswordPrompt
writes into the build folder. Run once; the output is committed:
  /usr/bin/python3 ui/tavrinel-write/tests/app/make_file_fixtures.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import zlib

from docx import Document
from docx.enum.section import WD_SECTION
from odf.opendocument import OpenDocumentText
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "files")


def letter(path):
    d = Document()
    d.add_heading("Письмо о поставке", level=1)
    d.add_paragraph("Уважаемые коллеги, направляем график поставки на второй квартал.")
    d.add_paragraph("Сроки согласованы с отделом закупок.", style="List Bullet")
    d.add_section(WD_SECTION.NEW_PAGE)
    d.add_heading("Приложение", level=2)
    d.add_paragraph("Second section in English, with a river and a meeting.")
    d.save(path)


def notes(path):
    doc = OpenDocumentText()
    for line in ("Заметки встречи", "Обсудили план работ.", "Next steps follow."):
        doc.text.addElement(P(text=line))
    doc.save(path)


# Each kind of link target, and the bookmark the first one names.
LINKS = [("#target", "К закладке"), ("https://example.org/a", "Сайт примера"), ("file:///etc/passwd", "Файл системы"),
         ("javascript:alert(1)", "Сценарий страницы")]


def links(path):
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn
    from docx.opc.constants import RELATIONSHIP_TYPE as RT
    d = Document()

    def run(text):
        r = OxmlElement("w:r")
        props = OxmlElement("w:rPr")
        size = OxmlElement("w:sz")
        size.set(qn("w:val"), "48")
        props.append(size)
        r.append(props)
        t = OxmlElement("w:t")
        t.text = text
        r.append(t)
        return r

    for target, text in LINKS:
        link = OxmlElement("w:hyperlink")
        if target.startswith("#"):
            link.set(qn("w:anchor"), target[1:])
        else:
            link.set(qn("r:id"), d.part.relate_to(target, RT.HYPERLINK, is_external=True))
        link.append(run(text))
        d.add_paragraph()._p.append(link)
    d.add_paragraph()._p.append(run("Между ними"))
    p = d.add_paragraph()._p
    start = OxmlElement("w:bookmarkStart")
    start.set(qn("w:id"), "7")
    start.set(qn("w:name"), "target")
    p.append(start)
    p.append(run("Закладка здесь"))
    end = OxmlElement("w:bookmarkEnd")
    end.set(qn("w:id"), "7")
    p.append(end)
    d.save(path)


def with_mimetype(source, target, mimetype):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w") as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "mimetype":
                data = mimetype
            zout.writestr(item, data)


def stored_deflated(target, name, chunks, head=b"", tail=b""):
    # Deflated by hand in chunks, so gigabytes never sit in memory.
    comp = zlib.compressobj(9, zlib.DEFLATED, -15)
    crc, size, out = 0, 0, []
    for part in [head] + list(chunks) + [tail]:
        crc = zlib.crc32(part, crc)
        size += len(part)
        out.append(comp.compress(part))
    out.append(comp.flush())
    body = b"".join(out)
    with zipfile.ZipFile(target, "w") as z:
        info = zipfile.ZipInfo(name)
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
    # Append the big entry by hand: local header, data, then a new directory.
    with zipfile.ZipFile(target) as z:
        entries = [(i, z.read(i.filename)) for i in z.infolist()]
    with open(target, "wb") as f:
        import struct

        directory = []
        for info, data in entries + [(None, None)]:
            offset = f.tell()
            if info is None:
                fname, raw, c, n, method = name.encode(), body, crc, size, 8
            else:
                fname, raw, c, n, method = info.filename.encode(), data, zlib.crc32(data), len(data), 0
            n32 = min(n, 0xFFFFFFFF)
            f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, c, len(raw), n32, len(fname), 0))
            f.write(fname)
            f.write(raw)
            directory.append((fname, c, len(raw), n32, offset, method))
        start = f.tell()
        for fname, c, csize, n32, offset, method in directory:
            f.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, c, csize, n32,
                                len(fname), 0, 0, 0, 0, 0, offset))
            f.write(fname)
        end = f.tell()
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(directory), len(directory), end - start, start, 0))


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'
)
RELS = (
    '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
    'relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>'
)
MIB = 1 << 20


def main():
    os.makedirs(OUT, exist_ok=True)
    links(os.path.join(OUT, "links.docx"))
    if sys.argv[1:] == ["links.docx"]:
        return
    letter(os.path.join(OUT, "letter.docx"))
    notes(os.path.join(OUT, "notes.odt"))
    with tempfile.TemporaryDirectory() as tmp:
        profile = "-env:UserInstallation=file://" + os.path.join(tmp, "profile")
        subprocess.run(["soffice", profile, "--headless", "--convert-to", "ott", "--outdir", tmp,
                        os.path.join(OUT, "notes.odt")], check=True, capture_output=True)
        shutil.copy(os.path.join(tmp, "notes.ott"), os.path.join(OUT, "notes.ott"))
    with_mimetype(os.path.join(OUT, "notes.odt"), os.path.join(OUT, "wrong-mimetype.odt"), b"application/x-other")
    stored_deflated(os.path.join(OUT, "bomb.docx"), "word/document.xml", (bytes(MIB) for _ in range(2048)))
    head = (b'<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
            b"<w:body><w:p><w:r><w:t>")
    stored_deflated(os.path.join(OUT, "one-element.docx"), "word/document.xml", (b"a" * MIB for _ in range(1024)),
                    head, b"</w:t></w:r></w:p></w:body></w:document>")


if __name__ == "__main__":
    main()
