#!/usr/bin/python3
"""Writes changes.src.docx into the folder given: tracked insertions and
deletions (inside a paragraph, across paragraph ends, over a whole table),
footnotes, endnotes and ranged comments, as plain WordprocessingML."""
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DATE = ' w:date="2026-03-01T10:00:00Z"'


def run(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def ins(i, who, text):
    return f'<w:ins w:id="{i}" w:author="{who}"{DATE}>{run(text)}</w:ins>'


def dele(i, who, text):
    return (f'<w:del w:id="{i}" w:author="{who}"{DATE}><w:r><w:delText xml:space="preserve">{text}</w:delText>'
            '</w:r></w:del>')


def para(inner, mark=""):
    return f"<w:p><w:pPr><w:rPr>{mark}</w:rPr></w:pPr>{inner}</w:p>" if mark else f"<w:p>{inner}</w:p>"


def mark_ins(i, who):
    return f'<w:ins w:id="{i}" w:author="{who}"{DATE}/>'


def mark_del(i, who):
    return f'<w:del w:id="{i}" w:author="{who}"{DATE}/>'


def deleted_cell(i, text):
    return (f'<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>'
            f'<w:p><w:pPr><w:rPr>{mark_del(i, "Борис")}</w:rPr></w:pPr>{dele(i + 1, "Борис", text)}</w:p></w:tc>')


def deleted_row(i, a, b):
    return (f'<w:tr><w:trPr><w:del w:id="{i}" w:author="Борис"{DATE}/></w:trPr>'
            f"{deleted_cell(i + 1, a)}{deleted_cell(i + 3, b)}</w:tr>")


body = "".join([
    para(run("Plain start, ") + ins(1, "Анна", "added words") + run(" and ") + dele(2, "Борис", "removed words")
         + run(" end.")),
    # An insertion that runs over a paragraph end: the mark is inserted too.
    para(run("Before the split ") + ins(3, "Анна", "inserted tail"), mark_ins(4, "Анна")),
    para(ins(5, "Анна", "inserted head") + run(" after the split.")),
    # A deletion over two paragraph ends.
    para(run("Keep this ") + dele(6, "Борис", "cut from here"), mark_del(7, "Борис")),
    para(dele(8, "Борис", "a whole middle paragraph"), mark_del(9, "Борис")),
    para(dele(10, "Борис", "cut to here") + run(" and keep the rest.")),
    # A table deleted whole.
    '<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/>'
    '<w:gridCol w:w="2000"/></w:tblGrid>' + deleted_row(20, "cell one", "cell two")
    + deleted_row(30, "cell three", "cell four") + "</w:tbl>",
    para(run("Notes: a footnote") + '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr>'
         '<w:footnoteReference w:id="1"/></w:r>' + run(" and an endnote")
         + '<w:r><w:endnoteReference w:id="1"/></w:r>' + run(".")),
    para('<w:commentRangeStart w:id="0"/>' + run("The first comment covers this")
         + '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>' + run(" but not this; ")
         + '<w:commentRangeStart w:id="1"/>' + run("the second ") + run("spans two runs")
         + '<w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r>' + run(".")),
    '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134"'
    ' w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>',
])

document = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>{body}</w:body></w:document>'


def notes(kind, text):
    sep = (f'<w:{kind} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{kind}>'
           f'<w:{kind} w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:{kind}>')
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:{kind}s xmlns:w="{W}">{sep}'
            f'<w:{kind} w:id="1"><w:p>{run(text)}</w:p></w:{kind}></w:{kind}s>')


comments = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:comments xmlns:w="{W}">'
            f'<w:comment w:id="0" w:author="Анна" w:initials="А"{DATE}><w:p>{run("Проверить")}</w:p></w:comment>'
            f'<w:comment w:id="1" w:author="Борис" w:initials="Б"{DATE}><w:p>{run("Second remark")}</w:p></w:comment>'
            "</w:comments>")

content_types = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>'
    '<Override PartName="/word/endnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"/>'
    '<Override PartName="/word/comments.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/>'
    "</Types>")
root_rels = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="word/document.xml"/></Relationships>')
doc_rels = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/footnotes" Target="footnotes.xml"/>'
    f'<Relationship Id="rId2" Type="{REL}/endnotes" Target="endnotes.xml"/>'
    f'<Relationship Id="rId3" Type="{REL}/comments" Target="comments.xml"/></Relationships>')

with zipfile.ZipFile(f"{sys.argv[1]}/changes.src.docx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", content_types)
    z.writestr("_rels/.rels", root_rels)
    z.writestr("word/document.xml", document)
    z.writestr("word/_rels/document.xml.rels", doc_rels)
    z.writestr("word/footnotes.xml", notes("footnote", "The footnote's own text"))
    z.writestr("word/endnotes.xml", notes("endnote", "Конец: the endnote"))
    z.writestr("word/comments.xml", comments)
