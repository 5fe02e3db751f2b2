#!/usr/bin/python3
"""Writes kinds/KEY-1.docx and kinds/KEY-5.docx: for each counted feature
kind a package where it occurs once and one where it occurs five times.
Run again after changing it; the packages are committed."""

import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "kinds")

NS = (
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
    'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" '
    'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
    'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
    'xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" '
    'xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
)
RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/></Relationships>'
)
TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="xml" ContentType="application/xml"/></Types>'
)

# What each filter needs to say yes: attributes, or children after ">".
PASS = {
    None: "", "is_set": "", "is_real_note": "", "not_none": ' w:val="yellow"', "non_zero": ' w:val="20"',
    "non_zero_width": ' w:w="100"', "any_non_zero_width": '><w:top w:w="100"/>', "not_100": ' w:val="90"',
    "not_top": ' w:val="center"', "not_start": ' w:val="center"', "not_horizontal": ' w:val="tbRl"',
    "visible_border": ' w:val="single"', "any_visible_border": '><w:top w:val="single"/>',
    "visible_shading": ' w:fill="D9D9D9"', "coloured_background": ' w:color="FF0000"',
    "fixed_layout": ' w:type="fixed"', "percent_width": ' w:type="pct" w:w="50%"',
    "is_column_break": ' w:type="column"', "is_multi_column": ' w:num="2"', "heading_level": ' w:val="1"',
    "is_compat_mode": ' w:name="compatibilityMode" w:val="15"', "is_user_bookmark": ' w:id="1" w:name="b"',
    "has_children": "><w:tblW/>", "is_static_instr": ">DATE", "is_static_simple": ' w:instr="DATE"',
    "COUNT": '><w:headerReference w:type="default"/>',
}

SAMPLE = '<w:r><w:t>Образец текста</w:t></w:r>'


def element(name, filt):
    extra = PASS[filt]
    if extra.startswith(">"):
        return f"<{name}{extra}</{name}>"
    return f"<{name}{extra}/>"


def placed(name, parent, filt):
    x = element(name, filt)
    if parent == "w:rPr":
        return f"<w:p><w:r><w:rPr>{x}</w:rPr><w:t>ab</w:t></w:r></w:p>"
    if parent == "w:pPr":
        return f"<w:p><w:pPr>{x}</w:pPr>{SAMPLE}</w:p>"
    if parent == "w:tcPr":
        return f"<w:tbl><w:tr><w:tc><w:tcPr>{x}</w:tcPr><w:p>{SAMPLE}</w:p></w:tc></w:tr></w:tbl>"
    if parent == "w:tblPr":
        return f"<w:tbl><w:tblPr>{x}</w:tblPr><w:tr><w:tc><w:p>{SAMPLE}</w:p></w:tc></w:tr></w:tbl>"
    if parent == "w:trPr":
        return f"<w:tbl><w:tr><w:trPr>{x}</w:trPr><w:tc><w:p>{SAMPLE}</w:p></w:tc></w:tr></w:tbl>"
    if parent == "w:sectPr":
        return f"<w:p><w:pPr><w:sectPr>{x}</w:sectPr></w:pPr>{SAMPLE}</w:p>"
    if name == "w:p":
        return f"<w:p>{SAMPLE}</w:p>"
    return f"<w:p><w:r>{x}</w:r>{SAMPLE}</w:p>"


# key, first element name, first parent, filter, part
KINDS = [line.split() for line in """
text w:p - - document
tables w:tbl - - document
styles w:style - - styles
headers w:sectPr - COUNT document
notes w:footnote - is_real_note document
endnotes w:endnote - is_real_note document
images pic:pic - - document
links w:hyperlink - - document
comments w:comment - - document
bookmarks w:bookmarkStart - is_user_bookmark document
lists w:numPr w:pPr - document
sections w:sectPr - - document
chart c:chart - - document
smartart dgm:relIds - - document
ole w:object - - document
math m:oMath - - document
fields w:instrText - is_static_instr document
fields-simple w:fldSimple - is_static_simple document
sdt w:sdt - - document
highlight w:highlight w:rPr not_none document
smallcaps w:smallCaps - is_set document
caps w:caps - is_set document
char-spacing w:spacing w:rPr non_zero document
char-scale w:w w:rPr not_100 document
char-position w:position w:rPr non_zero document
kerning w:kern w:rPr non_zero document
char-shading w:shd w:rPr visible_shading document
char-border w:bdr w:rPr visible_border document
hidden w:vanish w:rPr is_set document
emphasis w:em w:rPr not_none document
text-effects w:emboss - - document
w14-effects w14:glow - - document
fit-text w:fitText - - document
para-shading w:shd w:pPr visible_shading document
para-border w:pBdr - any_visible_border document
frame w:framePr - - document
tabs w:tabs w:pPr - document
keep-next w:keepNext - is_set document
keep-lines w:keepLines - is_set document
page-break-before w:pageBreakBefore - is_set document
outline-level w:outlineLvl - heading_level document
contextual-spacing w:contextualSpacing - is_set document
bidi w:bidi w:pPr - document
text-direction w:textDirection - not_horizontal document
v-align w:vAlign w:tcPr not_top document
tbl-layout w:tblLayout w:tblPr fixed_layout document
tbl-style-pr w:tblStylePr - - styles
tbl-style w:tblStyle w:tblPr - document
cell-shading w:shd w:tcPr visible_shading document
cell-borders w:tcBorders - any_visible_border document
tbl-borders w:tblBorders w:tblPr any_visible_border document
grid-span w:gridSpan - - document
v-merge w:vMerge - - document
cell-margins w:tcMar w:tcPr any_non_zero_width document
cell-spacing w:tblCellSpacing - non_zero_width document
row-exceptions w:tblPrEx - has_children document
no-wrap w:noWrap w:tcPr is_set document
floating-table w:tblpPr - - document
row-height w:trHeight w:trPr non_zero document
tbl-align w:jc w:tblPr not_start document
tbl-indent w:tblInd - non_zero_width document
tbl-width w:tblW - percent_width document
columns w:cols - is_multi_column document
column-break w:br - is_column_break document
line-numbers w:lnNumType w:sectPr - document
page-borders w:pgBorders - any_visible_border document
title-page w:titlePg - is_set document
page-v-align w:vAlign w:sectPr not_top document
page-numbering w:pgNumType - - document
note-props w:footnotePr - - document
background w:background - coloured_background document
ins w:ins - - document
del w:del - - document
moves w:moveFrom - - document
format-changes w:rPrChange - - document
shapes wps:wsp - - document
shape-groups wpg:wgp - - document
vml w:pict - - document
floating wp:anchor - - document
smart-tags w:smartTag - - document
custom-xml w:customXml - - document
permissions w:permStart - - document
ruby w:ruby - - document
bdo w:dir - - document
alt-chunk w:altChunk - - document
ptab w:ptab - - document
sym w:sym - - document
hyphens w:softHyphen - - document
picture-bullets w:lvlPicBulletId - - numbering
track-revisions w:trackRevisions - is_set settings
protection w:documentProtection - - settings
write-protection w:writeProtection - - settings
auto-hyphenation w:autoHyphenation - is_set settings
mirror-margins w:mirrorMargins - is_set settings
gutter-top w:gutterAtTop - is_set settings
even-odd w:evenAndOddHeaders - is_set settings
doc-vars w:docVars - - settings
template w:attachedTemplate - - settings
mail-merge w:mailMerge - - settings
book-fold w:bookFoldPrinting - is_set settings
embed-fonts w:embedTrueTypeFonts - is_set settings
compat-mode w:compatSetting - is_compat_mode settings
""".strip().splitlines()]

PARTS = {
    "vba": "word/vbaProject{}.bin",
    "custom-xml-parts": "customXml/item{}.xml",
    "glossary": "word/glossary/document{}.xml",
    "font-parts": "word/fonts/font{}.odttf",
    "comments-ext": "word/commentsExtended{}.xml",
}


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in [("[Content_Types].xml", TYPES), ("_rels/.rels", RELS)] + list(parts.items()):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


def package(key, name, parent, filt, where, times):
    parent = None if parent == "-" else parent
    filt = None if filt == "-" else filt
    doc_body = f"<w:p>{SAMPLE}</w:p>"
    parts = {}
    if where == "document":
        doc_body += placed(name, parent, filt) * times
    elif where == "styles":
        if name == "w:style":
            inner = '<w:style w:styleId="s{}"/>'
            parts["word/styles.xml"] = f"<w:styles {NS}>" + "".join(inner.format(i) for i in range(times)) + "</w:styles>"
        else:
            parts["word/styles.xml"] = (
                f'<w:styles {NS}><w:style w:type="table" w:default="1" w:styleId="g">'
                + "<w:tblStylePr/>" * times
                + "</w:style></w:styles>"
            )
    elif where == "settings":
        parts["word/settings.xml"] = f"<w:settings {NS}>" + element(name, filt) * times + "</w:settings>"
    elif where == "numbering":
        parts["word/numbering.xml"] = (
            f'<w:numbering {NS}><w:abstractNum w:abstractNumId="0">'
            + "".join(f'<w:lvl w:ilvl="{i}"><w:lvlPicBulletId w:val="0"/></w:lvl>' for i in range(times))
            + "</w:abstractNum></w:numbering>"
        )
    parts["word/document.xml"] = f"<w:document {NS}><w:body>{doc_body}</w:body></w:document>"
    write(os.path.join(OUT, f"{key}-{times}.docx"), parts)


os.makedirs(OUT, exist_ok=True)
for key, name, parent, filt, where in KINDS:
    for times in (1, 5):
        package(key, name, parent, filt, where, times)
for key, pattern in PARTS.items():
    for times in (1, 5):
        doc = f"<w:document {NS}><w:body><w:p>{SAMPLE}</w:p></w:body></w:document>"
        parts = {pattern.format(i): "<a/>" for i in range(times)}
        parts["word/document.xml"] = doc
        write(os.path.join(OUT, f"{key}-{times}.docx"), parts)
