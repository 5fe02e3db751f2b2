"""Wraps a meta document in a minimal ODT and reads it back with odfpy.

Usage: odf_meta_probe.py META_XML ODT_PATH
Prints one JSON object: the namespace names odfpy uses, the title, the
keywords and the user-defined fields (name, value-type, text) it sees.
"""
import json
import sys
import zipfile

import odf.namespaces as ns
from odf.opendocument import load

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""
CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:version="1.2"><office:body><office:text/></office:body></office:document-content>
"""


def text_of(node):
    return "".join(str(c) for c in node.childNodes if c.nodeType == c.TEXT_NODE)


def main():
    meta_path, odt_path = sys.argv[1], sys.argv[2]
    with open(meta_path, "rb") as f:
        meta = f.read()
    with zipfile.ZipFile(odt_path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", MANIFEST, zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", CONTENT, zipfile.ZIP_DEFLATED)
        z.writestr("meta.xml", meta, zipfile.ZIP_DEFLATED)
    doc = load(odt_path)
    out = {
        "namespaces": {"office": ns.OFFICENS, "meta": ns.METANS, "dc": ns.DCNS, "xlink": ns.XLINKNS},
        "title": None,
        "keywords": [],
        "user_defined": [],
    }
    for child in doc.meta.childNodes:
        if child.nodeType != child.ELEMENT_NODE:
            continue
        if child.qname == (ns.DCNS, "title"):
            out["title"] = text_of(child)
        elif child.qname == (ns.METANS, "keyword"):
            out["keywords"].append(text_of(child))
        elif child.qname == (ns.METANS, "user-defined"):
            out["user_defined"].append(
                [child.getAttrNS(ns.METANS, "name"), child.getAttrNS(ns.METANS, "value-type"), text_of(child)])
    print(json.dumps(out, sort_keys=True))


main()
