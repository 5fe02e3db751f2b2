# Writes the DOCX fuzz seed that carries document properties: core, app and
# custom parts and a property-source carrier bound to them.
# Usage: make_seed.py OUT.docx
import base64
import hashlib
import struct
import sys
import zipfile

CORE = (b"<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
        b"xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>Seed</dc:title></cp:coreProperties>")
APP = b"<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'/>"
CUSTOM = (b"<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' "
          b"xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>"
          b"<property fmtid='{D5CDD505-2E9C-101B-9397-08002B2CF9AE}' pid='2' name='N'><vt:i4>7</vt:i4></property>"
          b"</Properties>")
ODF = (b"<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
       b"xmlns:dc='http://purl.org/dc/elements/1.1/' office:version='1.3'><office:meta><dc:title>Seed</dc:title>"
       b"</office:meta></office:document-meta>")
PARTS = [("core", "docProps/core.xml", CORE), ("app", "docProps/app.xml", APP), ("custom", "docProps/custom.xml", CUSTOM)]


def binding(parts):
    joined = b""
    for role, name, data in parts:
        for field in (role.encode(), name.encode(), data):
            joined += struct.pack("<Q", len(field)) + field
    return hashlib.sha256(joined).hexdigest()


carrier = ('<?xml version="1.0" encoding="UTF-8"?>\n<m:source xmlns:m="urn:quobrix:docx-document-properties-source:1" '
           'version="1" format="odf" source-sha256="%s" projection-sha256="%s">%s</m:source>\n' %
           (hashlib.sha256(ODF).hexdigest(), binding(PARTS), base64.b64encode(ODF).decode())).encode()
REL = "http://schemas.openxmlformats.org/"
rels = ("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
        "<Relationship Id='d' Type='" + REL + "officeDocument/2006/relationships/officeDocument' Target='word/document.xml'/>"
        "<Relationship Id='c' Type='" + REL + "package/2006/relationships/metadata/core-properties' Target='docProps/core.xml'/>"
        "<Relationship Id='a' Type='" + REL + "officeDocument/2006/relationships/extended-properties' Target='docProps/app.xml'/>"
        "<Relationship Id='u' Type='" + REL + "officeDocument/2006/relationships/custom-properties' Target='docProps/custom.xml'/>"
        "<Relationship Id='q' Type='urn:quobrix:relationships:document-properties-source:1' "
        "Target='Quobrix/document-properties.xml'/></Relationships>")
types = ("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
         "<Default Extension='xml' ContentType='application/xml'/>"
         "<Override PartName='/docProps/core.xml' ContentType='application/vnd.openxmlformats-package.core-properties+xml'/>"
         "<Override PartName='/docProps/app.xml' ContentType='application/vnd.openxmlformats-officedocument.extended-properties+xml'/>"
         "<Override PartName='/docProps/custom.xml' ContentType='application/vnd.openxmlformats-officedocument.custom-properties+xml'/>"
         "<Override PartName='/Quobrix/document-properties.xml' ContentType='application/vnd.quobrix.document-properties-source+xml'/>"
         "</Types>")
doc = ("<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body><w:p><w:r>"
       "<w:t>x</w:t></w:r></w:p></w:body></w:document>")
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", types)
    z.writestr("_rels/.rels", rels)
    z.writestr("word/document.xml", doc)
    for _, name, data in PARTS:
        z.writestr(name, data)
    z.writestr("Quobrix/document-properties.xml", carrier)
