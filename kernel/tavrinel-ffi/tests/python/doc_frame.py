#!/usr/bin/python3
"""The text-document interface through ctypes as a foreign caller sees it:
the answer of every function to a NULL, freed or made-up handle, the
output-text rule, the frame's edge cases, and formatting marks against a
scan of the typed text. Usage: doc_frame.py <libtavrinel.so>"""
import sys
from ctypes import POINTER, byref, c_char, c_int32, c_int64, c_size_t, c_uint8, c_void_p, create_string_buffer

import tavrinel_ctypes as t

NULL_DOC = "документ NULL / null document"
faults = []


def check(ok, what):
    if not ok:
        faults.append(what)


def null_answers(lib, handle, name):
    """Every function given `handle` answers as for NULL."""
    text = create_string_buffer(64)
    n = c_size_t(0)
    i32, a, b, c, d = c_int32(), c_int64(), c_int64(), c_int64(), c_int64()
    changed = c_uint8(9)
    pixels = (c_uint8 * (16 * 16 * 4))()
    marks = (t.TavrinelFormatMark * 1)()
    rects = (t.TavrinelRect * 1)()
    state = t.TavrinelCaretState()
    values = {
        "revision": lib.tavrinel_doc_revision(handle),
        "can_undo": lib.tavrinel_doc_can_undo(handle),
        "can_redo": lib.tavrinel_doc_can_redo(handle),
        "page_count": lib.tavrinel_doc_page_count(handle),
        "line_count": lib.tavrinel_doc_line_count(handle, 0),
        "line_kind": lib.tavrinel_doc_line_kind(handle, 0, 0),
        "line_repeated": lib.tavrinel_doc_line_repeated(handle, 0, 0),
        "outline_count": lib.tavrinel_doc_outline_count(handle),
        "kind_at": lib.tavrinel_doc_kind_at(handle, 0, 0, 0),
        "caret_kind": lib.tavrinel_doc_caret_kind(handle),
        "is_on": lib.tavrinel_doc_is_on(handle, 1),
        "para_count": lib.tavrinel_doc_para_count(handle),
    }
    for what, value in values.items():
        check(not value, f"{name}: {what} gave {value}")
    statuses = {
        "undo": lambda: lib.tavrinel_doc_undo(handle, byref(changed)),
        "redo": lambda: lib.tavrinel_doc_redo(handle, byref(changed)),
        "undo_label": lambda: lib.tavrinel_doc_undo_label(handle, text, 64, byref(n)),
        "redo_label": lambda: lib.tavrinel_doc_redo_label(handle, text, 64, byref(n)),
        "page_size": lambda: lib.tavrinel_doc_page_size(handle, 0, byref(a), byref(b)),
        "render_page": lambda: lib.tavrinel_doc_render_page(handle, 0, 1.0, pixels, 64, 16, 16),
        "line": lambda: lib.tavrinel_doc_line(handle, 0, 0, byref(i32), byref(a), byref(b), byref(c), byref(d), text,
                                              64, byref(n)),
        "line_lang": lambda: lib.tavrinel_doc_line_lang(handle, 0, 0, text, 64, byref(n)),
        "line_span": lambda: lib.tavrinel_doc_line_span(handle, 0, 0, 0, 1, byref(a), byref(b)),
        "format_marks": lambda: lib.tavrinel_doc_format_marks(handle, 0, marks, 1, byref(n)),
        "outline_item": lambda: lib.tavrinel_doc_outline_item(handle, 0, byref(i32), byref(i32), text, 64, byref(n)),
        "caret_rect": lambda: lib.tavrinel_doc_caret_rect(handle, byref(i32), byref(a), byref(b), byref(c)),
        "caret_state": lambda: lib.tavrinel_doc_caret_state(handle, byref(state)),
        "click": lambda: lib.tavrinel_doc_click(handle, 0, 0, 0, 1, 0),
        "move": lambda: lib.tavrinel_doc_move(handle, 1, 0),
        "select_all": lambda: lib.tavrinel_doc_select_all(handle),
        "selected_text": lambda: lib.tavrinel_doc_selected_text(handle, text, 64, byref(n)),
        "selection_rects": lambda: lib.tavrinel_doc_selection_rects(handle, 0, rects, 1, byref(n)),
        "link_at_caret": lambda: lib.tavrinel_doc_link_at_caret(handle, 0, text, 64, byref(n)),
        "para_text": lambda: lib.tavrinel_doc_para_text(handle, 0, text, 64, byref(n)),
        "para_lang": lambda: lib.tavrinel_doc_para_lang(handle, 0, text, 64, byref(n)),
        "select_para": lambda: lib.tavrinel_doc_select_para(handle, 0, 0, 0),
        "key": lambda: lib.tavrinel_doc_key(handle, 1, 0),
        "insert_text": lambda: lib.tavrinel_doc_insert_text(handle, b"x", 1),
        "paste_text": lambda: lib.tavrinel_doc_paste_text(handle, b"x", 1),
    }
    for what, call in statuses.items():
        status = call()
        check(status == -3 and t.last_error(lib) == NULL_DOC, f"{name}: {what} gave {status} {t.last_error(lib)!r}")
    check(changed.value == 0, f"{name}: undo left changed at {changed.value}")
    lib.tavrinel_doc_free(handle)


def output_text_rule(lib):
    doc = t.Doc(lib)
    doc.type("ab")
    lib.tavrinel_doc_key(doc.handle, 1, 0)  # "удаление": 16 bytes
    n = c_size_t(0)
    small = create_string_buffer(b"#" * 8, 8)
    check(lib.tavrinel_doc_undo_label(doc.handle, small, 8, byref(n)) == -3, "8 bytes for 16")
    check(n.value == 16 and small.raw == b"#" * 8, f"the length {n.value} and nothing copied")
    check(t.last_error(lib) == "буфер 8 байт, нужно 16 / buffer too small", t.last_error(lib))
    check(lib.tavrinel_doc_undo_label(doc.handle, small, 8, None) == -3, "no length pointer")
    check(t.last_error(lib) == "указатель NULL / null pointer", t.last_error(lib))
    check(lib.tavrinel_doc_undo_label(doc.handle, None, 4, byref(n)) == -3, "no buffer but room")
    big = create_string_buffer(b"#" * 20, 20)
    check(lib.tavrinel_doc_undo_label(doc.handle, big, 20, byref(n)) == 0, "fits")
    check(big.raw == "удаление".encode() + b"####", f"copied without a NUL: {big.raw!r}")
    fresh = t.Doc(lib)
    check(lib.tavrinel_doc_undo_label(fresh.handle, None, 0, byref(n)) == 0 and n.value == 0, "empty label")
    changed = c_uint8(9)
    check(lib.tavrinel_doc_undo(fresh.handle, byref(changed)) == 0 and changed.value == 0, "undo of nothing")
    fresh.close()
    doc.close()


def marks_scan(lib):
    """The marks of typed paragraphs against the characters typed."""
    paragraphs = ["a b\tc\u00a0d e", "tabs\t\there", "", "no marks"]
    doc = t.Doc(lib)
    for i, text in enumerate(paragraphs):
        if i:
            lib.tavrinel_doc_key(doc.handle, 3, 0)
        doc.type(text)
    want = []
    for text in paragraphs:
        want += [0 if ch in " \u00a0" else 1 for ch in text if ch in " \t\u00a0"] + [2]
    n = c_size_t(0)
    check(lib.tavrinel_doc_format_marks(doc.handle, 0, None, 0, byref(n)) == 0, "count only")
    marks = (t.TavrinelFormatMark * n.value)()
    lib.tavrinel_doc_format_marks(doc.handle, 0, marks, n.value, byref(n))
    got = [m.kind for m in marks]
    check(got == want, f"marks {got}, want {want}")
    check(all(m.width >= 0 and m.height > 0 for m in marks), "mark sizes")
    doc.close()


def main():
    lib = t.library()
    null_answers(lib, None, "NULL")
    freed = c_void_p()
    lib.tavrinel_doc_new(byref(freed))
    lib.tavrinel_doc_free(freed)
    null_answers(lib, freed, "freed")
    null_answers(lib, c_void_p(0x7F00DEAD0000), "made up")
    output_text_rule(lib)
    marks_scan(lib)
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
