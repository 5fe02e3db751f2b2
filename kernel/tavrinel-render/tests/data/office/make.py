#!/usr/bin/python3
"""Makes the fixtures beside this script, which the office peers test lays
out and LibreOffice converts: python-docx and odfpy documents, patched
where those libraries have no call for what a file says.

  /usr/bin/python3 make.py   (in this folder)
"""
import io
import os
import zipfile

import docx
from docx.oxml.ns import qn
from docx.shared import Pt
from odf.opendocument import OpenDocumentText
from odf.style import (FontFace, ListLevelLabelAlignment, ListLevelProperties, MasterPage, PageLayout,
                       PageLayoutProperties, ParagraphProperties, Style, TextProperties)
from odf.text import List, ListItem, ListLevelStyleNumber, ListStyle, P

HERE = os.path.dirname(os.path.abspath(__file__))
LATIN = "The quick brown fox jumps over the lazy dog"
CYRILLIC = "Съешь же ещё этих булок"


def path(name):
    return os.path.join(HERE, name)


def patched(data, name, edits):
    """The package with each part's text replaced as `edits` says."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for item in source.infolist():
            part = source.read(item.filename)
            for old, new in edits.get(item.filename, []):
                assert old in part, (name, item.filename, old)
                part = part.replace(old, new, 1)
            z.writestr(item, part)
    with open(path(name), "wb") as f:
        f.write(out.getvalue())


def saved(document):
    out = io.BytesIO()
    document.save(out)
    return out.getvalue()


def three_fonts():
    """One line in each of three named faces, each a run's own w:rFonts over
    the template's theme fonts."""
    d = docx.Document()
    for family in ("Times New Roman", "Courier New", "Arial"):
        run = d.add_paragraph().add_run(f"{family}: {LATIN}. {CYRILLIC}.")
        run.font.name = family
        run.font.size = Pt(11)
    d.save(path("three-fonts.docx"))


def theme_fonts():
    """Lines in the theme's minor and major faces (Cambria and Calibri in
    python-docx's template): the defaults, a heading, and a run that names
    the major face through the theme. Cambria's stand-in has no Cyrillic,
    which each program takes from a face of its own."""
    d = docx.Document()
    d.add_paragraph(f"Minor: {LATIN}.")
    d.add_heading(f"Heading: {LATIN}", 1)
    run = d.add_paragraph().add_run(f"Major: {LATIN}. {CYRILLIC}.")
    fonts = run._element.get_or_add_rPr().get_or_add_rFonts()
    fonts.set(qn("w:asciiTheme"), "majorHAnsi")
    fonts.set(qn("w:hAnsiTheme"), "majorHAnsi")
    d.save(path("theme-fonts.docx"))


def long_serif():
    """The GPL's text in Times New Roman 12 pt: some twenty pages of a real
    text in a serif face."""
    d = docx.Document()
    normal = d.styles["Normal"]
    normal.font.name = "Times New Roman"
    normal.font.size = Pt(12)
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        text = f.read()
    for block in text.split("\n\n"):
        line = " ".join(block.split())
        if line:
            d.add_paragraph(line)
    d.save(path("long-serif.docx"))


def page_color():
    d = docx.Document()
    d.add_paragraph("A page in colour.")
    patched(saved(d), "page-color.docx", {
        "word/document.xml": [(b"<w:body>", b'<w:background w:color="FFFFCC"/><w:body>')],
        "word/settings.xml": [(b"<w:zoom", b"<w:displayBackgroundShape/><w:zoom")],
    })


def letter_page(d, **colour):
    """A Letter page with one-inch margins: without one the page is what
    each program takes for its default."""
    layout = PageLayout(name="Letter")
    layout.addElement(PageLayoutProperties(pagewidth="8.5in", pageheight="11in", margin="1in", **colour))
    d.automaticstyles.addElement(layout)
    d.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname=layout))


def odt_fonts():
    """The three faces named by style:font-name through the font face
    declarations, and one by fo:font-family."""
    d = OpenDocumentText()
    letter_page(d)
    for family in ("Times New Roman", "Courier New", "Arial"):
        d.fontfacedecls.addElement(FontFace(name=family, fontfamily=f"'{family}'"))
    names = []
    for i, family in enumerate(("Times New Roman", "Courier New", "Arial")):
        s = Style(name=f"Face{i}", family="paragraph")
        s.addElement(TextProperties(fontname=family, fontsize="11pt"))
        d.automaticstyles.addElement(s)
        names.append((s, family))
    direct = Style(name="Direct", family="paragraph")
    direct.addElement(TextProperties(fontfamily="'Courier New'", fontsize="11pt"))
    d.automaticstyles.addElement(direct)
    for s, family in names:
        d.text.addElement(P(stylename=s, text=f"{family}: {LATIN}. {CYRILLIC}."))
    d.text.addElement(P(stylename=direct, text=f"fo:font-family: {LATIN}. {CYRILLIC}."))
    d.save(path("three-fonts.odt"))


def odt_page_color():
    d = OpenDocumentText()
    letter_page(d, backgroundcolor="#ffffcc")
    d.text.addElement(P(text="A page in colour."))
    d.save(path("page-color.odt"))


def tracked_changes():
    """Runs inside tracked insertions and deletions and under a tracked
    format change, with the document's default face Times New Roman (as a
    file saved by a word processor set to it names, without the theme)."""
    d = docx.Document()
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    mark = 'w:id="{}" w:author="Editor" w:date="2026-01-05T10:00:00Z"'
    body = d.element.body
    for xml in (
            f'<w:p {w}><w:r><w:t xml:space="preserve">Kept words, </w:t></w:r>'
            f'<w:ins {mark.format(1)}><w:r><w:t xml:space="preserve">inserted words, </w:t></w:r></w:ins>'
            f'<w:del {mark.format(2)}><w:r><w:delText>deleted words.</w:delText></w:r></w:del></w:p>',
            f'<w:p {w}><w:ins {mark.format(3)}><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/></w:rPr>'
            f'<w:t xml:space="preserve">Inserted in Arial, </w:t></w:r></w:ins>'
            f'<w:r><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>'
            f'<w:rPrChange {mark.format(4)}><w:rPr/></w:rPrChange></w:rPr><w:t>reformatted.</w:t></w:r></w:p>'):
        body.insert(len(body) - 1, docx.oxml.parse_xml(xml))
    patched(saved(d), "tracked-changes.docx", {
        "word/styles.xml": [(b'<w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" '
                             b'w:hAnsiTheme="minorHAnsi" w:cstheme="minorBidi"/>',
                             b'<w:rFonts w:ascii="Times New Roman" w:eastAsia="Times New Roman" '
                             b'w:hAnsi="Times New Roman" w:cs="Times New Roman"/>')],
    })


def ten_levels():
    """A list nested ten deep whose style numbers every level, each with
    its own indent and starting at its own number, so each label names its
    level."""
    d = OpenDocumentText()
    letter_page(d)
    style = ListStyle(name="Ten")
    for level in range(1, 11):
        number = ListLevelStyleNumber(level=level, numformat="1", numsuffix=".", startvalue=level, displaylevels=1)
        props = ListLevelProperties(listlevelpositionandspacemode="label-alignment")
        props.addElement(ListLevelLabelAlignment(labelfollowedby="listtab", listtabstopposition=f"{level * 0.4}in",
                                                 textindent="-0.3in", marginleft=f"{level * 0.4}in"))
        number.addElement(props)
        style.addElement(number)
    d.automaticstyles.addElement(style)
    outer = List(stylename=style)
    holder = outer
    for level in range(1, 11):
        item = ListItem()
        item.addElement(P(text=f"level {level}"))
        if level < 10:
            inner = List()
            item.addElement(inner)
        holder.addElement(item)
        if level < 10:
            holder = inner
    d.text.addElement(outer)
    d.save(path("ten-levels.odt"))


if __name__ == "__main__":
    three_fonts()
    theme_fonts()
    long_serif()
    page_color()
    odt_fonts()
    odt_page_color()
    ten_levels()
    tracked_changes()
