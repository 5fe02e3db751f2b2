#!/usr/bin/python3
"""Reads texts back with lxml, for the escaping and name tests.

Input (standard input): records "KIND LENGTH\\n" followed by LENGTH bytes.
KIND "doc": an XML document whose root has one attribute "a" and text; the
answer is "ok HEX(text) HEX(attribute)" or "error". KIND "name": an element
name; the answer is "ok" when lxml accepts it both as a parsed start tag and
as a new element's tag, else "error". One answer line per record.
"""
import sys

from lxml import etree


def main():
    data = sys.stdin.buffer.read()
    pos, out = 0, []
    while pos < len(data):
        end = data.index(b"\n", pos)
        kind, length = data[pos:end].split(b" ")
        body = data[end + 1:end + 1 + int(length)]
        pos = end + 1 + int(length)
        try:
            if kind == b"doc":
                root = etree.fromstring(body)
                text = (root.text or "").encode("utf-8")
                attr = root.get("a", "").encode("utf-8")
                out.append("ok %s %s" % (text.hex() or "-", attr.hex() or "-"))
            else:
                name = body.decode("utf-8")
                etree.fromstring(("<%s/>" % name).encode("utf-8"))
                etree.Element(name)
                out.append("ok")
        except Exception:
            out.append("error")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
