#!/usr/bin/python3
"""Checks the ODT files of a folder as another program reads them.

For each FILE.odt it prints tab-separated lines:
  FILE  error   <text>    odfpy cannot load it, a part is not well-formed,
                          a name refers to nothing, or an element or attribute
                          is outside odfpy's ODF grammar tables
  FILE  words   <words>   the body's words in order (frames' text included;
                          notes, annotations and change regions left out)
  FILE  deleted <words>   the words inside text:deletion regions
"""
import os
import subprocess
import sys
import zipfile

from lxml import etree
import odf.grammar as grammar
import odf.opendocument

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
    "xml": "http://www.w3.org/XML/1998/namespace",
    "loext": "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
}


def q(prefix, local):
    return "{%s}%s" % (NS[prefix], local)


def split(tag):
    uri, local = tag[1:].split("}")
    return (uri, local)


SVG = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
SKIP_WORDS = {q("text", "tracked-changes"), q("text", "note"), q("office", "annotation"), "{%s}desc" % SVG}
SPACE = {q("text", "s"), q("text", "tab"), q("text", "line-break")}


def words_of(element, skip):
    out = []

    def walk(e):
        if e.tag in skip:
            return
        if e.tag in SPACE or e.tag in (q("text", "p"), q("text", "h")):
            out.append(" ")
        if e.text:
            out.append(e.text)
        for child in e:
            walk(child)
            if child.tail:
                out.append(child.tail)
        if e.tag in (q("text", "p"), q("text", "h")):
            out.append(" ")

    walk(element)
    return " ".join("".join(out).split())


# What ODF 1.3, the version we write, adds to odfpy's ODF 1.2 tables.
ODF13_CHILDREN = {
    (NS["style"], "master-page"): {(NS["style"], "header-first"), (NS["style"], "footer-first")},
}
ODF13_ATTRIBUTES = {
    (NS["style"], "paragraph-properties"): {(NS["style"], "contextual-spacing")},
}


def check_grammar(report, root):
    for e in root.iter():
        if not isinstance(e.tag, str):
            continue
        name = split(e.tag)
        if name[0] == NS["loext"]:
            report("grammar: element outside ODF: %s" % e.tag)
            continue
        if name not in grammar.allowed_children and name[0] not in (NS["office"],):
            continue
        allowed = grammar.allowed_children.get(name)
        if allowed is not None:
            for child in e:
                if isinstance(child.tag, str) and split(child.tag) not in set(allowed) | ODF13_CHILDREN.get(name, set()):
                    report("grammar: %s may not hold %s" % (name[1], split(child.tag)[1]))
        attrs = grammar.allowed_attributes.get(name)
        if attrs is not None:
            for a in e.attrib:
                if a == q("loext", "marker-style-name"):
                    continue
                if a.startswith("{") and split(a) not in set(attrs) | ODF13_ATTRIBUTES.get(name, set()):
                    report("grammar: %s may not carry %s" % (name[1], a))
        for a in grammar.required_attributes.get(name, ()):
            if "{%s}%s" % a not in e.attrib:
                report("grammar: %s lacks %s" % (name[1], a[1]))


def check(path):
    name = os.path.basename(path)

    def report(text):
        print("%s\terror\t%s" % (name, text))

    try:
        odf.opendocument.load(path)
    except Exception as e:  # noqa: BLE001 - any refusal counts
        report("odfpy load: %r" % e)
    parts = {}
    with zipfile.ZipFile(path) as z:
        for part in ("content.xml", "styles.xml"):
            data = z.read(part)
            lint = subprocess.run(["xmllint", "--noout", "-"], input=data, capture_output=True)
            if lint.returncode != 0:
                report("xmllint %s: %s" % (part, lint.stderr.decode(errors="replace").strip()))
                continue
            parts[part] = etree.fromstring(data)
    if len(parts) != 2:
        return
    styles, lists, data_styles, list_ids, changes, annotations = set(), set(), set(), set(), set(), set()
    for root in parts.values():
        check_grammar(report, root)
        for e in root.iter():
            if not isinstance(e.tag, str):
                continue
            style_name = e.get(q("style", "name"))
            if style_name is not None:
                if e.tag in (q("text", "list-style"), q("text", "outline-style")):
                    lists.add(style_name)
                elif e.tag.startswith("{%s}" % NS["number"]):
                    data_styles.add(style_name)
                else:
                    styles.add(style_name)
            if e.tag == q("text", "list") and e.get(q("xml", "id")):
                list_ids.add(e.get(q("xml", "id")))
            if e.tag == q("text", "changed-region"):
                changes.add(e.get(q("text", "id")))
            if e.tag == q("office", "annotation") and e.get(q("office", "name")):
                annotations.add(e.get(q("office", "name")))
    for root in parts.values():
        for e in root.iter():
            if not isinstance(e.tag, str):
                continue
            for attr in (q("text", "style-name"), q("draw", "style-name"), q("table", "style-name"),
                         q("style", "parent-style-name"), q("loext", "marker-style-name")):
                v = e.get(attr)
                if v is None:
                    continue
                known = lists if e.tag == q("text", "list") and attr == q("text", "style-name") else styles
                if v not in known:
                    report("unresolved %s=%s on %s" % (split(attr)[1], v, split(e.tag)[1]))
            for attr, known in ((q("style", "list-style-name"), lists), (q("text", "continue-list"), list_ids),
                                (q("style", "data-style-name"), data_styles), (q("text", "change-id"), changes)):
                v = e.get(attr)
                if v is not None and v not in known:
                    report("unresolved %s=%s" % (split(attr)[1], v))
            if e.tag == q("office", "annotation-end") and e.get(q("office", "name")) not in annotations:
                report("unresolved annotation end %s" % e.get(q("office", "name")))
    text = parts["content.xml"].find(".//office:text", NS)
    print("%s\twords\t%s" % (name, words_of(text, SKIP_WORDS)))
    deleted = [words_of(d, {q("office", "change-info")}) for d in parts["content.xml"].iterfind(".//text:deletion", NS)]
    print("%s\tdeleted\t%s" % (name, " ".join(deleted)))


for file in sorted(os.listdir(sys.argv[1])):
    if file.endswith(".odt"):
        check(os.path.join(sys.argv[1], file))
