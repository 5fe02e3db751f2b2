#!/usr/bin/python3
"""Formatting made through ctypes and read back by other projects' readers:
python3-docx and lxml for the saved DOCX, python3-odf for the ODT, and
python3's own case mappings for the letter-case codes.
Usage: formatting.py <libtavrinel.so> [--office]
With --office, LibreOffice turns the saved page-number and table files into
PDF once, and pdftotext reads its pages."""
import io
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from ctypes import byref, c_uint8, c_uint32

from PIL import Image
from docx.enum.section import WD_ORIENT
from odf.draw import Frame
from odf.opendocument import load as odf_load

import docx
from docx.enum.text import WD_LINE_SPACING, WD_TAB_ALIGNMENT, WD_UNDERLINE
from docx.oxml.ns import qn
from docx.shared import Emu, Pt, RGBColor

import tavrinel_ctypes as t

faults = []
lib = t.library()
OFFICE = "--office" in sys.argv[2:]
# The sanitizer's runtime is preloaded for this process only; the tools run without it.
TOOLS_ENV = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
WP = "{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}"


def check(ok, what):
    if not ok:
        faults.append(what)


def err():
    return t.last_error(lib)


def para_text(d, index):
    return t.read_text(lambda b, c, l: lib.tavrinel_doc_para_text(d.handle, index, b, c, l))


def write(d, paragraphs):
    """Types the paragraphs, one Enter between them."""
    for i, text in enumerate(paragraphs):
        if i:
            check(lib.tavrinel_doc_key(d.handle, 3, 0) == 0, "enter")
        check(d.type(text) == 0, f"typing {text!r}: {err()}")


def select(d, index, start=0, end=None):
    if end is None:
        end = len(para_text(d, index))
    check(lib.tavrinel_doc_select_para(d.handle, index, start, end) == 0, f"select {index}: {err()}")


def saved_docx(d, folder, name):
    path = os.path.join(folder, name)
    status = lib.tavrinel_doc_save_docx(d.handle, path.encode())
    check(status == 0, f"save {name}: {status} {err()}")
    return docx.Document(path)


# name, how it is set, what python3-docx reports for the run
CHARACTER_CASES = [
    ("font", lambda h: lib.tavrinel_doc_set_font(h, "Liberation Sans".encode(), 0),
     lambda f: f.name == "Liberation Sans"),
    ("size", lambda h: lib.tavrinel_doc_set_font(h, None, 29), lambda f: f.size == Pt(14.5)),
    ("colour", lambda h: lib.tavrinel_doc_set_color(h, 0x1A2B3C), lambda f: f.color.rgb == RGBColor(0x1A, 0x2B, 0x3C)),
    ("bold", lambda h: lib.tavrinel_doc_toggle(h, 1), lambda f: f.bold is True),
    ("italic", lambda h: lib.tavrinel_doc_toggle(h, 2), lambda f: f.italic is True),
    ("underline", lambda h: lib.tavrinel_doc_toggle(h, 3), lambda f: f.underline in (True, WD_UNDERLINE.SINGLE)),
    ("strike", lambda h: lib.tavrinel_doc_toggle(h, 4), lambda f: f.strike is True),
    ("all caps", lambda h: lib.tavrinel_doc_toggle(h, 5), lambda f: f.all_caps is True),
    ("superscript", lambda h: lib.tavrinel_doc_toggle(h, 6), lambda f: f.superscript is True and not f.subscript),
    ("subscript", lambda h: lib.tavrinel_doc_toggle(h, 7), lambda f: f.subscript is True and not f.superscript),
    # Set, then taken away again: the run has no such property.
    ("colour cleared", lambda h: lib.tavrinel_doc_set_color(h, 0xFF0000) or lib.tavrinel_doc_clear_char_prop(h, 1),
     lambda f: f.color.rgb is None),
    ("size cleared", lambda h: lib.tavrinel_doc_set_font(h, None, 40) or lib.tavrinel_doc_clear_char_prop(h, 2),
     lambda f: f.size is None),
    ("font cleared", lambda h: lib.tavrinel_doc_set_font(h, b"Liberation Mono", 0) or
     lib.tavrinel_doc_clear_char_prop(h, 3), lambda f: f.name is None),
    ("bold twice", lambda h: lib.tavrinel_doc_toggle(h, 1) or lib.tavrinel_doc_toggle(h, 1),
     lambda f: not f.bold),
]


def characters(folder):
    d = t.Doc(lib)
    write(d, [name for name, _, _ in CHARACTER_CASES] + ["plain"])
    for index, (name, setter, _) in enumerate(CHARACTER_CASES):
        select(d, index)
        check(setter(d.handle) == 0, f"{name}: {err()}")
    saved = saved_docx(d, folder, "characters.docx")
    d.close()
    for index, (name, _, reported) in enumerate(CHARACTER_CASES):
        runs = saved.paragraphs[index].runs
        check(len(runs) == 1 and runs[0].text == name, f"{name}: runs {[r.text for r in runs]}")
        if runs:
            check(reported(runs[0].font), f"{name}: python-docx reads {describe(runs[0].font)}")
    # The unformatted paragraph carries none of them.
    plain = saved.paragraphs[len(CHARACTER_CASES)].runs[0].font
    check(plain.bold is None and plain.color.rgb is None and plain.size is None, f"plain: {describe(plain)}")


def describe(font):
    return (f"name={font.name} size={font.size} colour={font.color.rgb} bold={font.bold} italic={font.italic} "
            f"underline={font.underline} strike={font.strike} caps={font.all_caps} sup={font.superscript} "
            f"sub={font.subscript}")


CASE_TEXTS = [
    "Съешь же ещё этих мягких французских булок, да выпей чаю. ВТОРОЕ предложение!",
    "the QUICK brown fox jumps. over the lazy dog? yes… (and-so/on) «кавычки» — тире",
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ΟΔΟΣ και ΣΟΦΙΑ",
    "Straße İstanbul ΐ ǰ ŉ end",
]
# Whose full mapping is longer than one character: the editor keeps them as
# they are, so that runs keep their lengths. Final sigma: python's lower()
# picks ς at a word's end, the editor maps each Σ alone to σ.
LONGER = {"ß", "İ", "ΐ", "ǰ", "ŉ"}


def one_to_one(text, mapping):
    return "".join(m if len(m := mapping(c)) == 1 else c for c in text)


def swap(c):
    return c.lower() if c.isupper() else c.upper()


def words_and_sentences(text, code):
    """The editor's rule: a word starts after white space or one of "(-/«—,
    a sentence after . ! ? … ; letters and digits end both starts."""
    out, word, sentence = [], True, True
    for c in text:
        upper = sentence and c.isalpha() if code == 0 else word
        m = c.upper() if upper else c.lower()
        out.append(m if len(m) == 1 else c)
        if c.isalpha() or c.isnumeric():
            word = sentence = False
        elif c.isspace() or c in "\"(-/«—":
            word = True
        elif c in ".!?…":
            sentence = True
    return "".join(out)


def letter_case():
    models = {
        1: lambda s: one_to_one(s, str.lower),
        2: lambda s: one_to_one(s, str.upper),
        4: lambda s: one_to_one(s, swap),
        0: lambda s: words_and_sentences(s, 0),
        3: lambda s: words_and_sentences(s, 3),
    }
    pythons = {1: str.lower, 2: str.upper, 4: str.swapcase}
    for code, model in models.items():
        for text in CASE_TEXTS:
            d = t.Doc(lib)
            write(d, [text])
            select(d, 0)
            check(lib.tavrinel_doc_set_case(d.handle, code) == 0, f"case {code}: {err()}")
            got = para_text(d, 0)
            check(got == model(text), f"case {code} of {text!r}: {got!r}, want {model(text)!r}")
            if code in pythons:
                # Where python's own mapping differs, it is one of the listed characters.
                full = pythons[code](text)
                if len(full) == len(text):
                    odd = {text[i] for i in range(len(text)) if full[i] != got[i]}
                    check(odd <= LONGER | {"Σ"}, f"case {code}: differs from python at {odd}")
                else:
                    check(any(c in LONGER for c in text), f"case {code}: lengths differ for {text!r}")
            d.close()


# C line rule, its value, what python-docx reports as the rule and the spacing.
LINE_CASES = [
    (0, 360, WD_LINE_SPACING.ONE_POINT_FIVE, 1.5),
    (0, 600, WD_LINE_SPACING.MULTIPLE, 2.5),
    (1, 254000, WD_LINE_SPACING.AT_LEAST, Emu(254000)),
    (2, 190500, WD_LINE_SPACING.EXACTLY, Emu(190500)),
]
INDENTS = (457200, 228600, -114300, 76200, 38100)  # left, right, first line, before, after


def paragraphs(folder):
    d = t.Doc(lib)
    write(d, [f"line {i}" for i in range(len(LINE_CASES))] + ["tabs", "styled", "bullet", "number"])
    for index, (rule, value, _, _) in enumerate(LINE_CASES):
        select(d, index)
        props = t.TavrinelParaProps(63, *INDENTS, rule, value)
        check(lib.tavrinel_doc_set_para_props(d.handle, byref(props)) == 0, f"line {index}: {err()}")
    styles = style_ids(d)
    tabs_at = len(LINE_CASES)
    select(d, tabs_at + 1)
    chosen = next(s for s in styles if s.startswith("Heading"))
    check(lib.tavrinel_doc_set_para_style(d.handle, chosen.encode()) == 0, f"style {chosen}: {err()}")
    for offset, kind in ((2, 1), (3, 2)):
        select(d, tabs_at + offset)
        check(lib.tavrinel_doc_set_list(d.handle, kind) == 0, f"list {kind}: {err()}")
        check(lib.tavrinel_doc_list_kind(d.handle) == kind, f"list kind {kind}")
    ids = style_ids(d)
    path = os.path.join(folder, "paragraphs.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
    d.close()

    saved = docx.Document(path)
    for index, (rule, value, docx_rule, spacing) in enumerate(LINE_CASES):
        f = saved.paragraphs[index].paragraph_format
        got = (f.left_indent, f.right_indent, f.first_line_indent, f.space_before, f.space_after)
        check(got == INDENTS, f"line {index}: indents and spacing {got}")
        check(f.line_spacing_rule == docx_rule, f"line {index}: rule {f.line_spacing_rule}, want {docx_rule}")
        check(f.line_spacing == spacing, f"line {index}: spacing {f.line_spacing}, want {spacing}")
    check(saved.paragraphs[tabs_at + 1].style.style_id == chosen,
          f"style {saved.paragraphs[tabs_at + 1].style.style_id}, want {chosen}")
    numbering = saved.part.numbering_part.element
    for offset, kind in ((2, "bullet"), (3, "number")):
        p = saved.paragraphs[tabs_at + offset]._p
        num = p.find(f"{qn('w:pPr')}/{qn('w:numPr')}")
        check(num is not None, f"{kind}: no w:numPr")
        if num is not None:
            check(number_format(numbering, num) == ("bullet" if kind == "bullet" else "decimal"),
                  f"{kind}: format {number_format(numbering, num)}")
    # The interface's list of styles is python's sort of the saved file's by bytes.
    listed = sorted((s.style_id for s in saved.styles if s.style_id), key=lambda i: i.encode())
    check(ids == listed, f"styles {ids} against {listed}")


def tabs(folder):
    """The caller's stops on a paragraph whose style has stops of its own: the
    saved paragraph holds the caller's and a clear stop at each inherited one
    the caller did not place."""
    source = docx.Document()
    style = source.styles.add_style("Tabbed", 1)
    for position in (Emu(457200), Emu(914400), Emu(2743200)):
        style.paragraph_format.tab_stops.add_tab_stop(position)
    source.add_paragraph("a\tb\tc", style="Tabbed")
    made = os.path.join(folder, "tabbed-source.docx")
    source.save(made)
    handle = t.c_void_p()
    check(lib.tavrinel_doc_open(made.encode(), byref(handle)) == 0, f"open: {err()}")
    d = Opened(handle)
    check(lib.tavrinel_doc_tab_count(d.handle) == 3, f"inherited stops {lib.tavrinel_doc_tab_count(d.handle)}")
    stops = (t.TavrinelTabStop * 3)((1828800, 1, 1), (914400, 2, 0), (914400, 3, 3))
    check(lib.tavrinel_doc_set_tabs(d.handle, stops, 3) == 0, f"tabs: {err()}")
    path = os.path.join(folder, "tabbed.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
    d.close()
    saved = docx.Document(path).paragraphs[0].paragraph_format.tab_stops
    got = [(s.position, s.alignment) for s in saved]
    want = [(Emu(457200), WD_TAB_ALIGNMENT.CLEAR), (Emu(914400), WD_TAB_ALIGNMENT.RIGHT),
            (Emu(914400), WD_TAB_ALIGNMENT.DECIMAL), (Emu(1828800), WD_TAB_ALIGNMENT.CENTER),
            (Emu(2743200), WD_TAB_ALIGNMENT.CLEAR)]
    check(got == want, f"saved tab stops {got}, want {want}")


class Opened(t.Doc):
    def __init__(self, handle):
        self.lib = lib
        self.handle = handle


def number_format(numbering, num_pr):
    num_id = num_pr.find(qn("w:numId")).get(qn("w:val"))
    level = num_pr.find(qn("w:ilvl")).get(qn("w:val"))
    num = next(n for n in numbering.findall(qn("w:num")) if n.get(qn("w:numId")) == num_id)
    abstract = num.find(qn("w:abstractNumId")).get(qn("w:val"))
    definition = next(a for a in numbering.findall(qn("w:abstractNum")) if a.get(qn("w:abstractNumId")) == abstract)
    lvl = next(v for v in definition.findall(qn("w:lvl")) if v.get(qn("w:ilvl")) == level)
    return lvl.find(qn("w:numFmt")).get(qn("w:val"))


def style_ids(d):
    out = []
    for i in range(lib.tavrinel_doc_style_count(d.handle)):
        info = t.TavrinelStyleInfo()
        check(lib.tavrinel_doc_style_info(d.handle, i, byref(info)) == 0, err())
        out.append(info.id.decode())
    return out


# Whole twips (635 EMU), as DOCX stores them.
SETUP = dict(page_width=10692130, page_height=7560310, margin_top=720090, margin_right=539750,
             margin_bottom=899795, margin_left=1080135, header_distance=360045, footer_distance=396240,
             landscape=1, columns=1, column_spacing=360000, title_page=1, even_odd=1)


def sections(folder):
    d = t.Doc(lib)
    write(d, ["page setup"])
    props = t.TavrinelSectionProps(**SETUP)
    check(lib.tavrinel_doc_set_section_props(d.handle, byref(props)) == 0, f"page setup: {err()}")
    path = os.path.join(folder, "setup.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
    d.close()
    s = docx.Document(path).sections[0]
    got = dict(page_width=s.page_width, page_height=s.page_height, margin_top=s.top_margin,
               margin_right=s.right_margin, margin_bottom=s.bottom_margin, margin_left=s.left_margin,
               header_distance=s.header_distance, footer_distance=s.footer_distance)
    check(got == {k: SETUP[k] for k in got}, f"section {got}")
    check(s.orientation == WD_ORIENT.LANDSCAPE, f"orientation {s.orientation}")
    check(s.different_first_page_header_footer, "no title page")
    with zipfile.ZipFile(path) as z:
        check(b"evenAndOddHeaders" in z.read("word/settings.xml"), "no w:evenAndOddHeaders in the settings part")


def pages(d, count):
    """Text on `count` pages, a page break between."""
    for i in range(count):
        if i:
            check(lib.tavrinel_doc_key(d.handle, 3, 2) == 0, "page break")
        check(d.type(f"page text {i + 1}") == 0, err())


def page_numbers(folder):
    """Page-number footers, each saved for LibreOffice and exported by us:
    name, how the document is made, page index and style, the footer
    python-docx should find filled, the page and the text it shows there."""
    def plain(d):
        pages(d, 3)

    def even(d):
        pages(d, 3)
        props = t.TavrinelSectionProps()
        check(lib.tavrinel_doc_section_props(d.handle, byref(props)) == 0, err())
        props.even_odd = 1
        check(lib.tavrinel_doc_set_section_props(d.handle, byref(props)) == 0, f"even pages: {err()}")

    def second_section(d):
        check(d.type("first section") == 0, err())
        check(lib.tavrinel_doc_insert_section_break(d.handle, 0) == 0, f"break: {err()}")
        pages(d, 2)

    def title(d):
        pages(d, 3)
        props = t.TavrinelSectionProps()
        check(lib.tavrinel_doc_section_props(d.handle, byref(props)) == 0, err())
        props.title_page = 1
        check(lib.tavrinel_doc_set_section_props(d.handle, byref(props)) == 0, f"title page: {err()}")

    cases = [
        ("numbers-0", plain, 0, 0, (0, "footer"), 2, "Страница 2 из 3"),
        ("numbers-1", even, 1, 1, (0, "even_page_footer"), 2, "2 / 3"),
        ("numbers-2", second_section, 1, 2, (1, "footer"), 2, "2"),
        ("numbers-title", title, 0, 0, (0, "first_page_footer"), 1, "Страница 1 из 3"),
    ]
    made = []
    for name, build, page, style, (section, footer), shown_on, text in cases:
        d = t.Doc(lib)
        build(d)
        check(lib.tavrinel_doc_set_page_number(d.handle, page, style) == 0, f"{name}: {err()}")
        check(lib.tavrinel_doc_story(d.handle) == 1, f"{name}: story byte")
        path = os.path.join(folder, name + ".docx")
        check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"{name}: save {err()}")
        ours = os.path.join(folder, name + "-ours.pdf")
        check(lib.tavrinel_doc_export_pdf(d.handle, ours.encode()) == 0, f"{name}: export {err()}")
        d.close()
        part = getattr(docx.Document(path).sections[section], footer)
        check(not part.is_linked_to_previous and "PAGE" in part._element.xml,
              f"{name}: no page field in section {section}'s {footer}")
        made.append((path, ours, shown_on, text, name))
    for _, ours, shown_on, text, name in made:
        check(footer_line(ours, shown_on) == text, f"{name}: our PDF shows {footer_line(ours, shown_on)!r} on page "
              f"{shown_on}, want {text!r}")
    return made


def page_text(pdf, page):
    out = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-raw", pdf, "-"], capture_output=True,
                         text=True, env=TOOLS_ENV).stdout
    return [" ".join(line.split()) for line in out.splitlines() if line.strip()]


def footer_line(pdf, page):
    lines = page_text(pdf, page)
    return lines[-1] if lines else None


def tables(folder):
    d = t.Doc(lib)
    check(lib.tavrinel_doc_insert_table(d.handle, 60, 2) == 0, f"table: {err()}")
    check(d.type("HEADROW") == 0, err())
    check(lib.tavrinel_doc_set_row_pagination(d.handle, 1, 1) == 0, f"header row: {err()}")
    check(lib.tavrinel_doc_set_row_pagination(d.handle, 0, 1) == 0, f"keep row: {err()}")
    flags = c_uint32(0)
    check(lib.tavrinel_doc_row_pagination(d.handle, byref(flags)) == 0 and flags.value == 7, f"flags {flags.value}")
    for row in range(1, 60):
        for _ in range(2):
            check(lib.tavrinel_doc_key(d.handle, 4, 0) == 0, f"tab: {err()}")
        check(d.type(f"row {row}") == 0, err())
    path = os.path.join(folder, "table.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
    d.close()
    with zipfile.ZipFile(path) as z:
        body = z.read("word/document.xml").decode()
    check("<w:tblHeader" in body, "no w:tblHeader")
    check("<w:cantSplit" in body, "no w:cantSplit")
    return path


def picture_bytes(kind, size):
    image = Image.new("RGB", size, (40, 120, 200))
    out = io.BytesIO()
    image.save(out, {"png": "PNG", "jpeg": "JPEG", "gif": "GIF"}[kind])
    return out.getvalue()


# content type, pixels, size given in EMU
PICTURES = [("png", (20, 10), 1828800, 914400), ("jpeg", (16, 16), 914400, 914400), ("gif", (8, 24), 457200, 1371600)]
# wrapping code, the element wp:anchor holds, behindDoc
WRAPS = [(1, "wrapSquare", "0"), (2, "wrapTopAndBottom", "0"), (3, "wrapNone", "1"), (4, "wrapNone", "0"),
         (7, "wrapSquare", "0")]


def pictures(folder):
    d = t.Doc(lib)
    for i, (kind, pixels, w, h) in enumerate(PICTURES):
        if i:
            check(lib.tavrinel_doc_key(d.handle, 3, 0) == 0, "enter")
        data = picture_bytes(kind, pixels)
        status = lib.tavrinel_doc_insert_picture(d.handle, data, len(data), f"image/{kind}".encode(), w, h,
                                                 kind.encode())
        check(status == 0, f"{kind}: {status} {err()}")
    path = os.path.join(folder, "pictures.docx")
    check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
    odt = os.path.join(folder, "pictures.odt")
    check(lib.tavrinel_doc_save_odt(d.handle, odt.encode()) == 0, f"save odt: {err()}")
    d.close()
    shapes = [(s.width, s.height) for s in docx.Document(path).inline_shapes]
    check(shapes == [(w, h) for _, _, w, h in PICTURES], f"inline shapes {shapes}")
    frames = [(emu(f.getAttribute("width")), emu(f.getAttribute("height")))
              for f in odf_load(odt).getElementsByType(Frame)]
    check(sorted(frames) == sorted((w, h) for _, _, w, h in PICTURES), f"ODT frames {frames}")

    for code, element, behind in WRAPS:
        d = t.Doc(lib)
        data = picture_bytes("png", (10, 10))
        check(d.type("x") == 0, err())
        check(lib.tavrinel_doc_insert_picture(d.handle, data, len(data), b"image/png", 914400, 914400, None) == 0, err())
        select(d, 0, 1, 2)
        p = t.TavrinelPicture(width=1828800, height=914400, wrap=code, offset_x=254000, offset_y=127000)
        check(lib.tavrinel_doc_set_picture(d.handle, byref(p)) == 0, f"wrap {code}: {err()}")
        path = os.path.join(folder, f"wrap-{code}.docx")
        check(lib.tavrinel_doc_save_docx(d.handle, path.encode()) == 0, f"save: {err()}")
        odt = os.path.join(folder, f"wrap-{code}.odt")
        check(lib.tavrinel_doc_save_odt(d.handle, odt.encode()) == 0, f"save odt: {err()}")
        d.close()
        with zipfile.ZipFile(path) as z:
            body = z.read("word/document.xml").decode()
        anchor = re.search(r"<wp:anchor\b[^>]*>", body)
        check(anchor is not None, f"wrap {code}: no wp:anchor")
        if anchor:
            check(f'behindDoc="{behind}"' in anchor.group(0), f"wrap {code}: {anchor.group(0)}")
        check(f"<wp:{element}" in body, f"wrap {code}: no wp:{element}")
        # Floated from in line: relative to margin and paragraph, at the offsets.
        check('relativeFrom="margin"' in body and 'relativeFrom="paragraph"' in body, f"wrap {code}: frames")
        check("<wp:posOffset>254000</wp:posOffset>" in body and "<wp:posOffset>127000</wp:posOffset>" in body,
              f"wrap {code}: offsets")
        frames = [(emu(f.getAttribute("width")), emu(f.getAttribute("height")))
                  for f in odf_load(odt).getElementsByType(Frame)]
        check(frames == [(1828800, 914400)], f"wrap {code}: ODT frames {frames}")


def emu(length):
    """An ODF length to EMU, rounded to a tenth of a millimetre's worth."""
    m = re.fullmatch(r"([0-9.]+)(cm|mm|in|pt)", length)
    factor = {"cm": 360000, "mm": 36000, "in": 914400, "pt": 12700}[m.group(2)]
    return round(float(m.group(1)) * factor / 3600) * 3600


def office_check(folder, numbered, table):
    """LibreOffice's PDF of the saved files, one call for all."""
    files = [path for path, _, _, _, _ in numbered] + [table]
    out = os.path.join(folder, "office")
    profile = tempfile.mkdtemp()
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", out] + files, capture_output=True, timeout=600, env=TOOLS_ENV)
    pdf = lambda f: os.path.join(out, os.path.splitext(os.path.basename(f))[0] + ".pdf")
    for path, _, shown_on, text, name in numbered:
        if not os.path.exists(pdf(path)):
            check(False, f"LibreOffice did not convert {name}")
            continue
        check(footer_line(pdf(path), shown_on) == text,
              f"{name}: LibreOffice shows {footer_line(pdf(path), shown_on)!r} on page {shown_on}, want {text!r}")
    if os.path.exists(pdf(table)):
        second = page_text(pdf(table), 2)
        check(bool(second) and second[0].startswith("HEADROW"), f"table: page 2 begins {second[:1]}")
    else:
        check(False, "LibreOffice did not convert the table")


def main():
    with tempfile.TemporaryDirectory() as folder:
        characters(folder)
        letter_case()
        paragraphs(folder)
        tabs(folder)
        sections(folder)
        numbered = page_numbers(folder)
        table = tables(folder)
        pictures(folder)
        if OFFICE:
            office_check(folder, numbered, table)
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
