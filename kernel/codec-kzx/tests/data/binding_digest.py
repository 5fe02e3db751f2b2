#!/usr/bin/python3
"""Binding digest of native metadata parts, computed independently with lxml.

  binding_digest.py check FILE...          prints "<file> <stored> <computed>" per file
  binding_digest.py digest FILE FORMAT SOURCE VERSION
                                           prints the digest of FILE's root (carrier
                                           and statistics filtered) for those inputs
"""
import base64
import hashlib
import sys

from lxml import etree

PREFIXES = {
    "urn:quobrix:core:1": "m",
    "urn:quobrix:write:1": "w",
    "urn:quobrix:text:1": "t",
    "urn:quobrix:table:1": "tb",
    "urn:quobrix:graphic:1": "g",
    "http://purl.org/dc/elements/1.1/": "dc",
}
WHITE_SPACE = set(map(chr, [9, 10, 11, 12, 13, 32, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000]
                      + list(range(0x2000, 0x200B))))


def name(qname):
    if qname.startswith("{"):
        uri, local = qname[1:].split("}", 1)
        return PREFIXES[uri] + ":" + local if uri in PREFIXES else qname
    return qname


class El:
    def __init__(self, e):
        self.name = name(e.tag)
        self.attrs = [(name(k), v) for k, v in e.attrib.items()]
        self.children = []
        if e.text:
            self.children.append(e.text)
        for c in e:
            self.children.append(El(c))
            if c.tail:
                self.children.append(c.tail)


def elements(e):
    return [c for c in e.children if isinstance(c, El)]


def filtered(root):
    def carrier(c):
        return c.name == "m:x" and dict(c.attrs).get("source") == "document-properties"

    def authors(c):
        return c.name == "m:authors" and not c.attrs and all(
            isinstance(a, str) or (a.name == "m:author" and not elements(a) and all(k in ("name", "id") for k, _ in a.attrs))
            for a in c.children)

    def statistics(c):
        return c.name == "m:statistics" and not elements(c) and all(
            k in ("words", "characters", "paragraphs", "tables") for k, _ in c.attrs)

    root.children = [c for c in root.children if isinstance(c, str) or not (carrier(c) or authors(c) or statistics(c))]
    return root


def normalized(e, version):
    if version >= 2:
        e.children = [c for c in e.children if not (isinstance(c, str) and c == "")]
    e.attrs = sorted([a for a in e.attrs if a[0] != "xmlns" and not a[0].startswith("xmlns:")],
                     key=lambda a: (a[0].encode(), a[1].encode()))
    if elements(e) or (version == 3 and e.name == "m:meta"):
        texts = [c for c in e.children if isinstance(c, str)]
        if all(all(ch in WHITE_SPACE for ch in t) for t in texts):
            e.children = [c for c in e.children if not isinstance(c, str)]
    for c in elements(e):
        normalized(c, version)
    return e


def legal(ch):
    o = ord(ch)
    return o in (9, 10, 13) or (o >= 0x20 and o not in (0xFFFE, 0xFFFF))


def escape(text, attribute):
    out = []
    for ch in text:
        if not legal(ch):
            out.append("\ufffd")
        elif ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">" and not attribute:
            out.append("&gt;")
        elif ch == '"' and attribute:
            out.append("&quot;")
        elif ch == "\t" and attribute:
            out.append("&#9;")
        elif ch == "\n" and attribute:
            out.append("&#10;")
        elif ch == "\r":
            out.append("&#13;")
        else:
            out.append(ch)
    return "".join(out)


def ser(e, pretty, depth):
    out = "<" + e.name + "".join(' %s="%s"' % (k, escape(v, True)) for k, v in e.attrs)
    if not e.children:
        return out + "/>"
    out += ">"
    layout = pretty and e.name != "t:p" and all(isinstance(c, El) for c in e.children)
    for c in e.children:
        if isinstance(c, str):
            out += escape(c, False)
        else:
            if layout:
                out += "\n" + "  " * (depth + 1)
            out += ser(c, layout, depth + 1)
    if layout:
        out += "\n" + "  " * depth
    return out + "</" + e.name + ">"


def binding(root, fmt, source, version):
    header = hashlib.sha256(ser(normalized(filtered(root), version), True, 0).encode()).hexdigest()
    return hashlib.sha256(header.encode() + fmt.encode() + hashlib.sha256(source).digest()).hexdigest()


def main():
    if sys.argv[1] == "check":
        for path in sys.argv[2:]:
            root = El(etree.parse(path).getroot())
            carrier = [c for c in elements(root) if c.name == "m:x" and dict(c.attrs).get("source") == "document-properties"][0]
            stored = dict(carrier.attrs)["hash"]
            ps = elements(carrier)[0]
            attrs = dict(ps.attrs)
            source = base64.b64decode("".join(c for c in ps.children if isinstance(c, str)))
            print(path, stored, binding(root, attrs["format"], source, int(attrs.get("binding-version", "1"))))
    else:
        path, fmt, source, version = sys.argv[2:6]
        root = El(etree.parse(path).getroot())
        print(binding(root, fmt, open(source, "rb").read(), int(version)))


main()
