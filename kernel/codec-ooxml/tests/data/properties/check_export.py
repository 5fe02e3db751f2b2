# Reads an exported package with python-docx and the standard library: prints
# the core values python-docx sees, checks every custom property against its
# vt: type, then changes the title and saves the package again.
# Usage: check_export.py IN OUT-PACKAGE > report
import datetime
import sys
import zipfile
import xml.etree.ElementTree as ET

import docx

VT = "{http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes}"
source, edited = sys.argv[1], sys.argv[2]
core = docx.Document(source).core_properties
for field in ("title", "subject", "author", "last_modified_by", "keywords", "created", "modified"):
    value = getattr(core, field)
    if isinstance(value, datetime.datetime):
        value = value.strftime("%Y-%m-%dT%H:%M:%S")
    print(field, value if value is not None else "")

with zipfile.ZipFile(source) as z:
    names = z.namelist()
    if "docProps/custom.xml" in names:
        for prop in ET.fromstring(z.read("docProps/custom.xml")):
            value = prop[0]
            kind, text = value.tag.replace(VT, ""), value.text or ""
            try:
                if kind in ("r4", "r8"):
                    float(text)
                elif kind in ("i1", "i2", "i4", "i8", "int"):
                    int(text)
                elif kind == "bool":
                    assert text in ("0", "1", "true", "false")
                elif kind == "filetime":
                    datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
                ok = "ok"
            except (ValueError, AssertionError):
                ok = "bad"
            print("custom", prop.get("name"), kind, ok)

document = docx.Document(source)
document.core_properties.title = "Edited elsewhere"
document.save(edited)
