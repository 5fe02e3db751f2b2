#!/usr/bin/python3
"""A DOCX made here with texts no call may interpret: a link target of
1 MiB, a comment of 100,000 paragraphs, bookmark names holding NUL (as a
reference and as a raw byte) and bytes that are not UTF-8. The file opens,
each call answers with the text's length or its message, and the save keeps
the texts: read back with lxml and opened again.
Usage: hostile_docx.py <libtavrinel.so>"""
import ctypes
import os
import sys
import tempfile
import zipfile
from ctypes import POINTER, byref, c_char_p, c_int, c_int32, c_int64, c_size_t, c_uint8, c_uint32, c_void_p

from lxml import etree

import tavrinel_ctypes as t

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
TARGET = "https://example.org/" + "a" * (1 << 20)
PARAGRAPHS = 100_000
# Each name as the file spells it, and as the document then holds it: a
# character XML 1.0 forbids, as a reference or as a byte, and bytes that are
# not UTF-8 read as U+FFFD.
NAMES = [
    (b"plain", b"plain"),
    (b"a&#0;b", "a\ufffdb".encode()),
    (b"c\x00d", "c\ufffdd".encode()),
    (b"a\xc3\x28b", "a\ufffd(b".encode()),
    (b"\xff", "\ufffd".encode()),
]
SIGNATURES = {
    "tavrinel_doc_open": (c_int, (c_char_p, POINTER(c_void_p))),
    "tavrinel_doc_bookmarks": (c_int, (t.D,) + t.TEXT),
    "tavrinel_doc_goto_bookmark": (c_int, (t.D, c_char_p)),
    "tavrinel_doc_comment_count": (c_uint32, (t.D,)),
    "tavrinel_doc_comment_state": (c_int, (t.D, c_uint32, POINTER(c_int32), POINTER(c_uint8), POINTER(c_int32),
                                           POINTER(c_int64), POINTER(c_int64))),
    "tavrinel_doc_comment_text": (c_int, (t.D, c_uint32, c_int32) + t.TEXT),
    "tavrinel_doc_save_docx": (c_int, (t.D, c_char_p)),
}


def comment_paragraphs():
    return [f"p{i}" for i in range(PARAGRAPHS)]


def make(path):
    body = []
    for i, (name, _) in enumerate(NAMES):
        body.append(b'<w:p><w:bookmarkStart w:id="%d" w:name="%s"/><w:r><w:t>b%d</w:t></w:r>'
                    b'<w:bookmarkEnd w:id="%d"/></w:p>' % (i, name, i, i))
    body.append(b'<w:p><w:commentRangeStart w:id="0"/><w:hyperlink r:id="rIdL"><w:r><w:t>link</w:t></w:r>'
                b'</w:hyperlink><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>')
    document = (f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>'.encode() +
                b"".join(body) + b"</w:body></w:document>")
    comments = (f'<?xml version="1.0" encoding="UTF-8"?><w:comments xmlns:w="{W}">'
                '<w:comment w:id="0" w:author="A" w:initials="A">' +
                "".join(f"<w:p><w:r><w:t>{p}</w:t></w:r></w:p>" for p in comment_paragraphs()) +
                "</w:comment></w:comments>").encode()
    types = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/word/document.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
             '<Override PartName="/word/comments.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/></Types>')
    rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PR}">'
            f'<Relationship Id="rId1" Type="{R}/officeDocument" Target="word/document.xml"/></Relationships>')
    part_rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PR}">'
                 f'<Relationship Id="rIdL" Type="{R}/hyperlink" Target="{TARGET}" TargetMode="External"/>'
                 f'<Relationship Id="rIdC" Type="{R}/comments" Target="comments.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)
        z.writestr("word/_rels/document.xml.rels", part_rels)
        z.writestr("word/comments.xml", comments)


def raw_text(call):
    """An output text as bytes: the length first, then the text."""
    length = c_size_t(0)
    status = call(None, 0, byref(length))
    if status != 0 and length.value == 0:
        return status, None
    buffer = ctypes.create_string_buffer(max(length.value, 1))
    status = call(buffer, length.value, byref(length))
    return status, buffer.raw[:length.value]


def open_doc(lib, path):
    handle = c_void_p()
    status = lib.tavrinel_doc_open(path.encode(), byref(handle))
    assert status == 0, (path, status, t.last_error(lib))
    return handle


def answers(lib, h, names):
    """Every call over the document's texts, as the rows expect them."""
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append((what, got if not isinstance(got, bytes) or len(got) < 200 else got[:200], want))

    status, listed = raw_text(lambda d, c, n: lib.tavrinel_doc_bookmarks(h, d, c, n))
    expect("bookmarks", (status, listed), (0, b"\n".join(names)))
    # A name passes the interface as a C string: up to its first NUL.
    expect("goto plain", lib.tavrinel_doc_goto_bookmark(h, b"plain"), 0)
    expect("goto a", lib.tavrinel_doc_goto_bookmark(h, b"a"), -3)
    expect("goto a message", t.last_error(lib), "нет закладки «a» / no bookmark")
    expect("goto broken", lib.tavrinel_doc_goto_bookmark(h, "a\ufffd(b".encode()), 0)
    link = len(NAMES)
    expect("select", lib.tavrinel_doc_select_para(h, link, 1, 1), 0)
    status, target = raw_text(lambda d, c, n: lib.tavrinel_doc_link_at_caret(h, 0, d, c, n))
    expect("link target", (status, target), (0, TARGET.encode()))
    status, shown = raw_text(lambda d, c, n: lib.tavrinel_doc_link_at_caret(h, 1, d, c, n))
    expect("link text", (status, shown), (0, b"link"))
    short = ctypes.create_string_buffer(16)
    length = c_size_t(0)
    expect("short buffer", lib.tavrinel_doc_link_at_caret(h, 0, short, 16, byref(length)), -3)
    expect("short buffer message", t.last_error(lib), f"буфер 16 байт, нужно {len(TARGET)} / buffer too small")
    expect("short buffer length", length.value, len(TARGET))
    expect("comment count", lib.tavrinel_doc_comment_count(h), 1)
    parent, done, page, x, y = c_int32(7), c_uint8(7), c_int32(7), c_int64(), c_int64()
    expect("comment state", lib.tavrinel_doc_comment_state(h, 0, byref(parent), byref(done), byref(page),
                                                           byref(x), byref(y)), 0)
    expect("comment parent, done, page", (parent.value, done.value, page.value), (-1, 0, 0))
    status, text = raw_text(lambda d, c, n: lib.tavrinel_doc_comment_text(h, 0, 0, d, c, n))
    expect("comment text", (status, text), (0, "\n".join(comment_paragraphs()).encode()))
    status, author = raw_text(lambda d, c, n: lib.tavrinel_doc_comment_text(h, 0, 1, d, c, n))
    expect("comment author", (status, author), (0, b"A"))
    return failures


def main():
    lib = t.library()
    if not t.fonts_ready():
        print("skipped: no font bundle (QUOBRIX_FONTS_DIR)")
        return
    for name, (result, arguments) in SIGNATURES.items():
        f = getattr(lib, name)
        f.restype, f.argtypes = result, list(arguments)
    held = [kept for _, kept in NAMES]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "hostile.docx")
        make(source)
        h = open_doc(lib, source)
        failures = answers(lib, h, held)
        saved = os.path.join(folder, "saved.docx")
        status = lib.tavrinel_doc_save_docx(h, saved.encode())
        assert status == 0, (status, t.last_error(lib))
        lib.tavrinel_doc_free(h)
        with zipfile.ZipFile(saved) as z:
            body = etree.fromstring(z.read("word/document.xml"))
            rels = etree.fromstring(z.read("word/_rels/document.xml.rels"))
            comments = etree.fromstring(z.read("word/comments.xml"))
        # What the document holds is what XML can carry: saved as it is.
        on_disk = held
        names = [b.get("{%s}name" % W).encode() for b in body.iter("{%s}bookmarkStart" % W)]
        if names != on_disk:
            failures.append(("saved names", names, on_disk))
        targets = [r.get("Target") for r in rels.iter("{%s}Relationship" % PR) if r.get("TargetMode") == "External"]
        if targets != [TARGET]:
            failures.append(("saved target", [len(x) for x in targets], len(TARGET)))
        texts = ["".join(p.itertext()) for c in comments.iter("{%s}comment" % W) for p in c.iter("{%s}p" % W)]
        if texts != comment_paragraphs():
            failures.append(("saved comment", len(texts), PARAGRAPHS))
        again = open_doc(lib, saved)
        failures += [("reopened " + what, got, want) for what, got, want in answers(lib, again, on_disk)]
        lib.tavrinel_doc_free(again)
    for f in failures:
        print("FAIL", *f)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
