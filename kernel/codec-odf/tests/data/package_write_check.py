#!/usr/bin/python3
"""What python3 zipfile, xmllint and odfpy find in the ODT files of a folder.

For each FILE.odt, tab-separated lines:
  FILE  order     <entry names in order, space-separated>
  FILE  stored    <names of the stored entries>
  FILE  xmllint   <part> <status>          for every ".xml" entry
  FILE  style     <kind> <name>            section styles of content.xml,
                                           page layouts, master pages, list
                                           and outline styles of styles.xml
  FILE  layout    <name> <attr> <value>    page-layout-properties attributes
  FILE  master    <name> <page layout>
  FILE  config    <name> <type> <value>    ooo:configuration-settings items
  FILE  error     <text>                   odfpy cannot load the package
"""
import os
import subprocess
import sys
import zipfile

from odf.config import ConfigItem, ConfigItemSet
from odf.namespaces import CONFIGNS, FONS, STYLENS
from odf.opendocument import load
from odf.style import MasterPage, PageLayout, PageLayoutProperties, Style
from odf.text import ListStyle, OutlineStyle

LAYOUT_ATTRS = [(FONS, "page-width"), (FONS, "page-height"), (STYLENS, "print-orientation"),
                (STYLENS, "num-format"), (FONS, "margin-top"), (FONS, "margin-bottom"),
                (FONS, "margin-left"), (FONS, "margin-right")]


def text_of(node):
    return "".join(str(c) for c in node.childNodes)


def check(path):
    name = os.path.basename(path)

    def out(*fields):
        print("\t".join([name] + [str(f) for f in fields]))

    z = zipfile.ZipFile(path)
    infos = z.infolist()
    out("order", " ".join(i.filename for i in infos))
    out("stored", " ".join(i.filename for i in infos if i.compress_type == zipfile.ZIP_STORED))
    for i in infos:
        if i.filename.endswith(".xml"):
            r = subprocess.run(["xmllint", "--noout", "-"], input=z.read(i), capture_output=True)
            out("xmllint", i.filename, r.returncode)
    try:
        doc = load(path)
    except Exception as e:  # noqa: BLE001 - any refusal counts
        out("error", "odfpy load: %r" % e)
        return
    for s in doc.automaticstyles.getElementsByType(Style):
        if s.getAttrNS(STYLENS, "family") == "section":
            out("style", "section", s.getAttrNS(STYLENS, "name"))
    for layout in doc.automaticstyles.getElementsByType(PageLayout):
        layout_name = layout.getAttrNS(STYLENS, "name")
        out("style", "page-layout", layout_name)
        for props in layout.getElementsByType(PageLayoutProperties):
            for ns, attr in LAYOUT_ATTRS:
                out("layout", layout_name, attr, props.getAttrNS(ns, attr))
    for master in doc.masterstyles.getElementsByType(MasterPage):
        out("style", "master-page", master.getAttrNS(STYLENS, "name"))
        out("master", master.getAttrNS(STYLENS, "name"), master.getAttrNS(STYLENS, "page-layout-name"))
    for s in doc.styles.getElementsByType(ListStyle):
        out("style", "list", s.getAttrNS(STYLENS, "name"))
    for s in doc.styles.getElementsByType(OutlineStyle):
        out("style", "outline", s.getAttrNS(STYLENS, "name"))
    for item_set in doc.settings.getElementsByType(ConfigItemSet):
        if item_set.getAttrNS(CONFIGNS, "name") != "ooo:configuration-settings":
            continue
        for item in item_set.getElementsByType(ConfigItem):
            out("config", item.getAttrNS(CONFIGNS, "name"), item.getAttrNS(CONFIGNS, "type"), text_of(item))


for file in sorted(os.listdir(sys.argv[1])):
    if file.endswith(".odt"):
        check(os.path.join(sys.argv[1], file))
