#!/usr/bin/python3
"""Writes the story fixtures into the folder given: sections with headers and
footers by python-docx, and notes and threaded comments written by hand (no
tool here writes footnotes or commentsExtended)."""
import sys
import zipfile
from pathlib import Path

import docx

out = Path(sys.argv[1])


def texts(hf, *lines):
    hf.is_linked_to_previous = False
    hf.paragraphs[0].text = lines[0]
    for line in lines[1:]:
        hf.add_paragraph(line)


# Three sections: the second inherits everything, the third replaces some.
d = docx.Document()
d.settings.odd_and_even_pages_header_footer = True
s1 = d.sections[0]
s1.different_first_page_header_footer = True
texts(s1.header, "header one", "second line")
texts(s1.first_page_header, "first page one")
texts(s1.footer, "footer one")
texts(s1.even_page_footer, "even footer one")
d.add_paragraph("body one")
s2 = d.add_section()
d.add_paragraph("body two")
s3 = d.add_section()
texts(s3.header, "header three")
texts(s3.even_page_header, "even header three")
s3.first_page_footer.is_linked_to_previous = False
d.add_paragraph("body three")
d.save(out / "stories-sections.docx")

# Even-page content without the even-and-odd setting.
d = docx.Document()
texts(d.sections[0].header, "default")
texts(d.sections[0].even_page_header, "even only")
d.add_paragraph("body")
d.save(out / "stories-even-off.docx")

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
W14 = 'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'
W15 = 'xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml"'
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def p(text, para_id=None):
    pid = f' w14:paraId="{para_id}"' if para_id else ""
    return f'<w:p{pid}><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def note(kind, nid, body, ntype=None):
    t = f' w:type="{ntype}"' if ntype else ""
    return f'<w:{kind} w:id="{nid}"{t}>{body}</w:{kind}>'


parts = {
    "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/footnotes.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>'
    '<Override PartName="/word/endnotes.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"/>'
    '<Override PartName="/word/comments.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/>'
    '<Override PartName="/word/commentsExtended.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml"/>'
    "</Types>",
    "_rels/.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{R}/officeDocument" Target="word/document.xml"/></Relationships>',
    "word/_rels/document.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{R}/footnotes" Target="footnotes.xml"/>'
    f'<Relationship Id="rId2" Type="{R}/endnotes" Target="endnotes.xml"/>'
    f'<Relationship Id="rId3" Type="{R}/comments" Target="comments.xml"/>'
    '<Relationship Id="rId4" Type="http://schemas.microsoft.com/office/2011/relationships/commentsExtended" '
    'Target="commentsExtended.xml"/></Relationships>',
    "word/document.xml": f"<w:document {W}><w:body><w:p>"
    '<w:commentRangeStart w:id="0"/><w:r><w:t>Body text</w:t></w:r>'
    '<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:t xml:space="preserve"> more </w:t></w:r>'
    '<w:r><w:footnoteReference w:id="2"/></w:r><w:r><w:endnoteReference w:id="1"/></w:r>'
    '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>'
    '<w:commentRangeStart w:id="1"/><w:commentRangeStart w:id="2"/><w:r><w:t>replied</w:t></w:r>'
    '<w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r>'
    '<w:commentRangeEnd w:id="2"/><w:r><w:commentReference w:id="2"/></w:r>'
    "</w:p><w:sectPr/></w:body></w:document>",
    "word/footnotes.xml": f"<w:footnotes {W}>"
    + note("footnote", "-1", "<w:p><w:r><w:separator/></w:r></w:p>", "separator")
    + note("footnote", "0", "<w:p><w:r><w:continuationSeparator/></w:r></w:p>", "continuationSeparator")
    + note("footnote", "1", p("First footnote."))
    + note("footnote", "2", p("Second footnote, two paragraphs.") + p("Its second paragraph."))
    + "</w:footnotes>",
    "word/endnotes.xml": f"<w:endnotes {W}>"
    + note("endnote", "-1", "<w:p><w:r><w:separator/></w:r></w:p>", "separator")
    + note("endnote", "0", "<w:p><w:r><w:continuationSeparator/></w:r></w:p>", "continuationSeparator")
    + note("endnote", "1", p("The endnote."))
    + "</w:endnotes>",
    "word/comments.xml": f"<w:comments {W} {W14}>"
    '<w:comment w:id="0" w:author="Анна Петрова" w:date="2024-03-01T10:00:00Z" w:initials="АП">'
    + p("A question?", "1A2B3C01")
    + "</w:comment>"
    '<w:comment w:id="1" w:author="Boris" w:date="2024-03-01T11:30:00Z" w:initials="B">'
    + p("First line of the reply.")
    + p("An answer.", "1a2b3c02")
    + "</w:comment>"
    '<w:comment w:id="2" w:author="Анна Петрова" w:date="2024-03-02T09:15:00Z">'
    + p("Thanks, done.", "1A2B3C03")
    + "</w:comment></w:comments>",
    "word/commentsExtended.xml": f"<w15:commentsEx {W15}>"
    '<w15:commentEx w15:paraId="1A2B3C01" w15:done="1"/>'
    '<w15:commentEx w15:paraId="1A2B3C02" w15:paraIdParent="1a2b3c01" w15:done="0"/>'
    '<w15:commentEx w15:paraId="1A2B3C03" w15:paraIdParent="1A2B3C01" w15:done="true"/>'
    "</w15:commentsEx>",
}
with zipfile.ZipFile(out / "stories-notes-comments.docx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
