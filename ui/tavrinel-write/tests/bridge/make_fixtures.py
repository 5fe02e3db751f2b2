#!/usr/bin/python3
"""Writes the documents the kernel bridge's tests open, into tests/data/kernel:
a twenty-page DOCX from python3-docx (one page break after each page's
paragraphs), one of paragraph and character formats, an ODT from
python3-odf and its DOCX from LibreOffice Writer, damaged copies of the
twenty pages and the ODT (cut inside the main part, cut to the first 100
bytes, empty), packages with two entries of one name holding a NUL byte or
bytes that are not UTF-8, and a DOCX with a comment the text never refers
to. Run once; the output is committed:
  /usr/bin/python3 ui/tavrinel-write/tests/bridge/make_fixtures.py
"""
import os
import zipfile

from docx import Document
from docx.enum.text import WD_BREAK
from odf.opendocument import OpenDocumentText
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "kernel")

WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")


def paragraph(page, index):
    # Long enough to wrap over two or three lines; the words differ per page.
    words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(28)]
    return "Страница %d, абзац %d: " % (page + 1, index + 1) + " ".join(words) + "."


def twenty_pages(path):
    d = Document()
    for page in range(20):
        for index in range(3):
            p = d.add_paragraph(paragraph(page, index))
            if index == 2 and page < 19:
                p.add_run().add_break(WD_BREAK.PAGE)
    d.save(path)


def formats(path):
    # Paragraphs 0 to 4: distributed, justified, a heading at outline level
    # 12 (past the nine the outline shows), red text, 10.5 pt text.
    from docx.enum.text import WD_ALIGN_PARAGRAPH
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn
    from docx.shared import Pt, RGBColor
    d = Document()
    d.add_paragraph("Распределённый абзац").alignment = WD_ALIGN_PARAGRAPH.DISTRIBUTE
    d.add_paragraph("Абзац по ширине").alignment = WD_ALIGN_PARAGRAPH.JUSTIFY
    deep = d.add_paragraph("Глубокий заголовок")
    level = OxmlElement("w:outlineLvl")
    level.set(qn("w:val"), "11")
    deep._p.get_or_add_pPr().append(level)
    d.add_paragraph().add_run("Красный текст").font.color.rgb = RGBColor(0xFF, 0, 0)
    d.add_paragraph().add_run("Мелкий текст").font.size = Pt(10.5)
    d.add_heading("Обычный заголовок", level=2)
    d.save(path)


def odt(path):
    doc = OpenDocumentText()
    for text in ("Первый абзац.", "Второй абзац."):
        doc.text.addElement(P(text=text))
    doc.save(path)


def damaged(source, stem, suffix, main_part):
    # Cut inside the main part's compressed bytes: a cut after it leaves a
    # package the reader may still recover from its local headers.
    data = open(source, "rb").read()
    with zipfile.ZipFile(source) as z:
        entry = z.getinfo(main_part)
    cut = entry.header_offset + 30 + len(entry.filename) + entry.compress_size // 2
    open(os.path.join(OUT, stem + "-cut" + suffix), "wb").write(data[:cut])
    open(os.path.join(OUT, stem + "-head" + suffix), "wb").write(data[:100])


def odd_name(path, byte):
    # Two entries of one name holding the bytes: the package reader's
    # message quotes the name. The names are written as UTF-8 (flag bit 11
    # set, which zipfile does for a non-ASCII name) and patched afterwards,
    # since zipfile cuts a name at a NUL.
    import io
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr("dupЖname.xml", "<a/>")
        z.writestr("dupЖname.xml", "<b/>")
    data = buffer.getvalue().replace("Ж".encode(), byte)
    open(path, "wb").write(data)


def unplaced_comment(path):
    # A comment the text never refers to: it has no place on any page.
    source = os.path.join(OUT, "unplaced-source.docx")
    d = Document()
    d.add_paragraph("Абзац без примечаний")
    d.save(source)
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    comments = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:comments xmlns:w="%s"><w:comment w:id="0" w:author="Анна" w:initials="А" '
                'w:date="2026-01-02T03:04:05Z"><w:p><w:r><w:t>Без места</w:t></w:r></w:p></w:comment>'
                '</w:comments>' % w)
    kind = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"
    relation = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"
    with zipfile.ZipFile(source) as z, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in z.infolist():
            data = z.read(item.filename)
            if item.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>", ('<Override PartName="/word/comments.xml" ContentType="%s"/>'
                                                  "</Types>" % kind).encode())
            if item.filename == "word/_rels/document.xml.rels":
                data = data.replace(b"</Relationships>", ('<Relationship Id="rIdC1" Type="%s" '
                                                          'Target="comments.xml"/></Relationships>' % relation).encode())
            out.writestr(item, data)
        out.writestr("word/comments.xml", comments)
    os.remove(source)


def office_copy(source, target):
    # LibreOffice Writer headless, with a profile of its own.
    import shutil
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                        "--convert-to", "docx", "--outdir", work, source], check=True, capture_output=True)
        shutil.copy(os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".docx"), target)


def main():
    os.makedirs(OUT, exist_ok=True)
    twenty = os.path.join(OUT, "twenty.docx")
    twenty_pages(twenty)
    with zipfile.ZipFile(twenty) as z:
        assert z.testzip() is None
    formats(os.path.join(OUT, "formats.docx"))
    plain = os.path.join(OUT, "plain.odt")
    odt(plain)
    damaged(twenty, "twenty", ".docx", "word/document.xml")
    damaged(plain, "plain", ".odt", "content.xml")
    office_copy(plain, os.path.join(OUT, "office.docx"))
    open(os.path.join(OUT, "empty.docx"), "wb").close()
    unplaced_comment(os.path.join(OUT, "unplaced-comment.docx"))
    odd_name(os.path.join(OUT, "nul-name.docx"), b"\0\0")
    odd_name(os.path.join(OUT, "broken-name.docx"), b"\xff\xfe")


if __name__ == "__main__":
    main()
