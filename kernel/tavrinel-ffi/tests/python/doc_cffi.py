#!/usr/bin/python3
"""The text-document interface through cffi in ABI mode, its declarations
taken from the C header as the preprocessor leaves it: the structures have
the sizes the interface gives them, a document typed through it reads back,
renders and refuses a NULL handle.
Usage: doc_cffi.py <libtavrinel.so> <tavrinel.h> <C compiler>"""
import sys

import cffi

from cffi_header import load


def main():
    library, header, compiler = sys.argv[1:4]
    ffi, lib = load(library, header, compiler)
    faults = []

    def check(ok, what):
        if not ok:
            faults.append(what)

    for name, size in (("TavrinelRect", 32), ("TavrinelFormatMark", 40), ("TavrinelCaretState", 212)):
        check(ffi.sizeof(name) == size, f"{name} is {ffi.sizeof(name)} bytes")
    out = ffi.new("TavrinelDoc**")
    check(lib.tavrinel_doc_new(out) == 0, "new")
    doc = out[0]
    text = "Текст through cffi\nsecond".encode()
    check(lib.tavrinel_doc_insert_text(doc, text, len(text)) == 0, "typing")
    check(lib.tavrinel_doc_para_count(doc) == 2, "two paragraphs")
    length = ffi.new("size_t*")
    lib.tavrinel_doc_para_text(doc, 0, ffi.NULL, 0, length)
    buffer = ffi.new("char[]", length[0])
    check(lib.tavrinel_doc_para_text(doc, 0, buffer, length[0], length) == 0, "paragraph text")
    check(ffi.unpack(buffer, length[0]).decode() == "Текст through cffi", "the text read back")
    pixels = ffi.new("uint8_t[]", 100 * 100 * 4)
    check(lib.tavrinel_doc_render_page(doc, 0, 0.5, pixels, 400, 100, 100) == 0, "render")
    check(min(pixels[i] for i in range(0, 100 * 100 * 4, 4)) < 128, "something drawn")
    state = ffi.new("TavrinelCaretState*")
    check(lib.tavrinel_doc_caret_state(doc, state) == 0 and state.alignment == 0, "caret state")
    check(lib.tavrinel_doc_key(ffi.NULL, 1, 0) == -3, "NULL handle")
    check(ffi.string(lib.tavrinel_last_error()).decode() == "документ NULL / null document", "NULL message")
    lib.tavrinel_doc_free(doc)
    check(lib.tavrinel_doc_page_count(doc) == 0, "a freed handle is NULL")
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


main()
