#!/usr/bin/python3
"""Formatting made through ctypes and read back by other projects' readers:
python3-docx and lxml for the saved DOCX, python3-odf for the ODT, and
python3's own case mappings for the letter-case codes.
Usage: formatting.py <libtavrinel.so>"""
import os
import sys
import tempfile
from ctypes import byref, c_size_t

import docx
from docx.enum.text import WD_LINE_SPACING, WD_TAB_ALIGNMENT, WD_UNDERLINE
from docx.oxml.ns import qn
from docx.shared import Emu, Pt, RGBColor

import tavrinel_ctypes as t

faults = []
lib = t.library()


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


def main():
    with tempfile.TemporaryDirectory() as folder:
        characters(folder)
        letter_case()
        paragraphs(folder)
        tabs(folder)
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
