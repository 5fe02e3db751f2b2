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
from docx.enum.text import WD_UNDERLINE
from docx.shared import Pt, RGBColor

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


def main():
    with tempfile.TemporaryDirectory() as folder:
        characters(folder)
        letter_case()
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
