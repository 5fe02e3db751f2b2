#!/usr/bin/python3
"""What lxml reads of the custom-properties part of each DOCX in a folder.

Per file: "file NAME", then "size N" (bytes of docProps/custom.xml), one
"property NAME PID FMTID" per property in order, "catalogue ROWS" (the
zq:bookmark rows of the catalogue, parsed as XML of its own), "tokens
T FIRST LAST" (the carrier bookmarks of word/document.xml and the first and
last paragraph index that holds one), and "error TEXT" for anything that
does not parse.
"""
import os
import sys
import zipfile

from lxml import etree

OP = "{http://schemas.openxmlformats.org/officeDocument/2006/custom-properties}"
VT = "{http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes}"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
ZQ = "{urn:tavrineloffice:word:alignment:v1}"


def report(path):
    print("file " + os.path.basename(path))
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "docProps/custom.xml" not in names:
            print("no-part")
        else:
            data = z.read("docProps/custom.xml")
            print("size %d" % len(data))
            try:
                root = etree.fromstring(data)
            except etree.XMLSyntaxError as e:
                print("error custom.xml: %s" % e)
                return
            for prop in root:
                print("property %s %s %s" % (prop.get("name"), prop.get("pid"), prop.get("fmtid")))
                if prop.get("name") == "QuobrixAlignmentCatalogV1":
                    text = prop.find(VT + "lpwstr").text
                    try:
                        catalogue = etree.fromstring(text.encode("utf-8"))
                    except etree.XMLSyntaxError as e:
                        print("error catalogue: %s" % e)
                        continue
                    print("catalogue %d" % len(catalogue.findall(ZQ + "bookmark")))
        body = etree.fromstring(z.read("word/document.xml"))
        held = [i for i, p in enumerate(body.iter(W + "p"))
                if any(b.get(W + "name", "").startswith("_zqalign1_") for b in p.findall(W + "bookmarkStart"))]
        if held:
            print("tokens %d %d %d" % (len(held), held[0], held[-1]))
        else:
            print("tokens 0")


for name in sorted(os.listdir(sys.argv[1])):
    if name.endswith(".docx"):
        try:
            report(os.path.join(sys.argv[1], name))
        except Exception as e:  # noqa: BLE001 - every failure is a finding
            print("error %s" % e)
