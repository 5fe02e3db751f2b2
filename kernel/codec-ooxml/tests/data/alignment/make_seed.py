# Writes the DOCX fuzz seed that carries alignment intent and outline
# numbering as our writer stores them: the two custom properties with a
# catalogue of physical and inheritance rows, token bookmarks, a heading
# style tied to a multi-level list, and a restarted copy of that list.
# Usage: make_seed.py OUT.docx
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
CUSTOM_NS = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"
VT = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def token(kind, code, n):
    return "_zqalign1_%s%s_%024x" % (kind, code, n)


CATALOGUE = (
    '<zq:alignmentCatalog xmlns:zq="urn:tavrineloffice:word:alignment:v1" carried="1" graph="2">'
    '<zq:style id="Normal" level="" value="L" token="S"/>'
    '<zq:inheritDefaults id="" level="" state="none" wire="S"/>'
    '<zq:inheritStyle id="Normal" level="" state="left" wire="S" parent="" kind="Paragraph" default="1"/>'
    '<zq:inheritStyle id="Heading1" level="" state="none" wire="S" parent="Normal" kind="Paragraph" default="0"/>'
    '<zq:inheritAbstract id="1" level="0" state="start" wire="S" text="%1." format="Decimal" suffix="Tab" legal="0"/>'
    '<zq:inheritList id="1" abstract="1"/>'
    '<zq:bookmark name="' + token("L", "S", 1) + '" style="" table="" num="" level="" value="left"/>'
    '<zq:bookmark name="' + token("I", "C", 2) + '" style="Heading1" table="" num="1" level="0" value="start"/>'
    '</zq:alignmentCatalog>')


def prop(pid, name, value):
    return ('<op:property xmlns:op="%s" xmlns:vt="%s" fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="%d" '
            'name="%s"><vt:lpwstr>%s</vt:lpwstr></op:property>' % (CUSTOM_NS, VT, pid, name, esc(value)))


CUSTOM = ('<?xml version="1.0" encoding="UTF-8"?><Properties xmlns="%s" xmlns:vt="%s">' % (CUSTOM_NS, VT) +
          '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>x</vt:lpwstr>'
          '</property>' + prop(3, "QuobrixAlignmentIntentV1", "urn:tavrineloffice:word:alignment:v1") +
          prop(4, "QuobrixAlignmentCatalogV1", CATALOGUE) + '</Properties>')


def mark(name, n):
    return '<w:bookmarkStart w:id="%d" w:name="%s"/><w:bookmarkEnd w:id="%d"/>' % (n, name, n)


DOCUMENT = ('<w:document xmlns:w="%s" xmlns:zq="urn:tavrineloffice:word:alignment:v1"><w:body>' % W +
            '<w:p><w:pPr><w:jc w:val="left"/><zq:alignment value="physical-left" token="S"/></w:pPr>' +
            mark(token("L", "S", 1), 1) + '<w:r><w:t>left</w:t></w:r></w:p>'
            '<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:jc w:val="center"/></w:pPr>' + mark(token("I", "C", 2), 2) +
            '<w:r><w:t>heading</w:t></w:r></w:p>'
            '<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="2"/></w:numPr>'
            '</w:pPr><w:r><w:t>restarted</w:t></w:r></w:p><w:sectPr/></w:body></w:document>')
STYLES = ('<w:styles xmlns:w="%s"><w:docDefaults><w:pPrDefault><w:pPr><w:jc w:val="left"/></w:pPr></w:pPrDefault>'
          '</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:pPr><w:jc w:val="left"/>'
          '</w:pPr></w:style><w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:pPr>'
          '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:outlineLvl w:val="0"/></w:pPr></w:style>'
          '</w:styles>' % W)
NUMBERING = ('<w:numbering xmlns:w="%s"><w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:pStyle '
             'w:val="Heading1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%%1."/><w:pPr><w:jc w:val="left"/>'
             '</w:pPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>'
             '<w:num w:numId="2"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="4"/>'
             '</w:lvlOverride></w:num></w:numbering>' % W)
TYPES = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/docProps/custom.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/></Types>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/>'
        '<Relationship Id="rId2" Type="%scustom-properties" Target="docProps/custom.xml"/></Relationships>'
        % (REL, REL))
DOC_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rS" Type="%sstyles" Target="styles.xml"/>'
            '<Relationship Id="rN" Type="%snumbering" Target="numbering.xml"/></Relationships>' % (REL, REL))

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in [("[Content_Types].xml", TYPES), ("_rels/.rels", RELS), ("word/_rels/document.xml.rels", DOC_RELS),
                       ("word/document.xml", DOCUMENT), ("word/styles.xml", STYLES),
                       ("word/numbering.xml", NUMBERING), ("docProps/custom.xml", CUSTOM)]:
        z.writestr(name, text)
