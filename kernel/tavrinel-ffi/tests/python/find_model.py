#!/usr/bin/python3
"""Find and replace against a reference written from the rules alone, with
ICU's full lower-case mapping and Alphabetic property: random body texts and
patterns (Latin, Cyrillic, Greek, sharp s, dotted and dotless i, combining
marks, digits of other scripts). The matches come out in the same order
(stepping the find and reading the selection) and replacing every match
leaves the same texts and count.
Usage: find_model.py <libtavrinel.so> [documents] [seed]"""
import ctypes
import random
import sys

import icu

import tavrinel_ctypes as t

MATCH_CASE, WHOLE_WORDS = 1, 2
NUMBERS = {icu.UCharCategory.DECIMAL_DIGIT_NUMBER, icu.UCharCategory.LETTER_NUMBER, icu.UCharCategory.OTHER_NUMBER}
ROOT = icu.Locale.getRoot()
LETTERS = list("aAbBiIsSkK_") + ["ё", "Ё", "ж", "Ж", "и", "И", "σ", "Σ", "ς", "ß", "ẞ", "İ", "ı", "\u0301", "\u0308",
                                 "٣", "३", "7", "Ⅷ", "½", ".", "-", " ", " "]


def fold(c):
    if "A" <= c <= "Z":
        return c.lower()
    if ord(c) < 0xC0:
        return c
    lower = str(icu.UnicodeString(c).toLower(ROOT))
    return lower[0] if lower else c


def word(c):
    if ord(c) < 0x80:
        return c.isascii() and (c.isalnum() or c == "_")
    return icu.Char.hasBinaryProperty(c, icu.UProperty.ALPHABETIC) or icu.Char.charType(c) in NUMBERS


def find_all(paras, pattern, flags):
    """(paragraph, start, end) of every match, by the scan the rules give."""
    if not pattern:
        return []
    f = (lambda c: c) if flags & MATCH_CASE else fold
    want = [f(c) for c in pattern]
    out = []
    for index, text in enumerate(paras):
        chars = [f(c) for c in text]
        j = 0
        while j + len(want) <= len(chars):
            ok = chars[j:j + len(want)] == want
            if ok and flags & WHOLE_WORDS:
                ok = not (j > 0 and word(text[j - 1])) and not (j + len(want) < len(text) and word(text[j + len(want)]))
            if ok:
                out.append((index, j, j + len(want)))
                j += len(want)
            else:
                j += 1
    return out


def replaced(paras, matches, replacement):
    out = list(paras)
    for index, start, end in reversed(matches):
        out[index] = out[index][:start] + replacement + out[index][end:]
    return "\n".join(out).split("\n")


def random_text(rng, n):
    return "".join(rng.choice(LETTERS) for _ in range(n))


def pattern_from(rng, paras, flags):
    roll = rng.random()
    if roll < 0.6:
        source = rng.choice(paras)
        if source:
            start = rng.randrange(len(source))
            piece = source[start:start + rng.randint(1, 3)]
            # Flip the case of some letters, so folding matters.
            if flags & MATCH_CASE:
                return piece
            return "".join(c.swapcase() if rng.random() < 0.4 else c for c in piece)
    return random_text(rng, rng.randint(1, 2))


def call_find(lib, d, pattern, flags):
    data = pattern.encode("utf-8")
    found = ctypes.c_uint8(9)
    status = lib.tavrinel_doc_find(d.handle, data, len(data), flags, ctypes.byref(found))
    assert status == 0, t.last_error(lib)
    return found.value


def selected(lib, d):
    return t.read_text(lambda b, c, n: lib.tavrinel_doc_selected_text(d.handle, b, c, n))


def check(lib, rng, number):
    paras = [random_text(rng, rng.randint(0, 14)) for _ in range(rng.randint(1, 3))]
    flags = rng.choice([0, 0, MATCH_CASE, WHOLE_WORDS, MATCH_CASE | WHOLE_WORDS])
    pattern = pattern_from(rng, paras, flags)
    want = find_all(paras, pattern, flags)
    d = t.Doc(lib)
    try:
        assert d.type("\n".join(paras)) == 0, t.last_error(lib)
        assert d.texts() == paras, (number, d.texts(), paras)
        assert lib.tavrinel_doc_select_para(d.handle, 0, 0, 0) == 0
        where = (number, paras, pattern, flags)
        # Stepping forwards from the start meets every match once, then the first again.
        for index, start, end in want + want[:1]:
            assert call_find(lib, d, pattern, flags) == 1, where
            assert selected(lib, d) == paras[index][start:end], (where, selected(lib, d))
        if not want:
            assert call_find(lib, d, pattern, flags) == 0, where
        count = ctypes.c_int32(-1)
        data, by = pattern.encode("utf-8"), "<>".encode("utf-8")
        assert lib.tavrinel_doc_replace_all(d.handle, data, len(data), by, len(by), flags, ctypes.byref(count)) == 0
        assert count.value == len(want), (where, count.value, len(want))
        assert d.texts() == replaced(paras, want, "<>"), (where, d.texts())
    finally:
        d.close()
    return len(want)


def main():
    lib = t.library()
    if not t.fonts_ready():
        print("skipped: no font bundle (QUOBRIX_FONTS_DIR)")
        return
    documents = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    found = sum(check(lib, rng, n) for n in range(documents))
    print(f"ok: {documents} documents, {found} matches")


main()
