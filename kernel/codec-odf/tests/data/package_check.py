#!/usr/bin/python3
"""Prints, per package: its entry order, the entries it stores, the xmllint
status of each XML part, and the number of configuration items odfpy finds
in settings.xml with how many of them are "ShowChanges"."""

import os
import subprocess
import sys
import zipfile

from odf.config import ConfigItem
from odf.namespaces import CONFIGNS
from odf.opendocument import load

for path in sys.argv[1:]:
    name = os.path.basename(path)
    z = zipfile.ZipFile(path)
    infos = z.infolist()
    print(name, "order", " ".join(i.filename for i in infos))
    print(name, "stored", " ".join(i.filename for i in infos if i.compress_type == zipfile.ZIP_STORED))
    for i in infos:
        if i.filename.endswith(".xml"):
            r = subprocess.run(["xmllint", "--noout", "-"], input=z.read(i), capture_output=True)
            print(name, "xmllint", i.filename, r.returncode)
    items = load(path).settings.getElementsByType(ConfigItem)
    shown = sum(1 for n in items if n.getAttrNS(CONFIGNS, "name") == "ShowChanges")
    print(name, "items", len(items), shown)
