#!/usr/bin/python3
"""Writes the small DOCX packages of the compatibility scan tests into this
folder, one per group of rules. Run it again after changing a package here;
the files are committed so the tests need no Python."""

import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

NS = (
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
    'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
)
OFFICE_DOC = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"


def doc(body, root="w:document"):
    return f'<?xml version="1.0" encoding="UTF-8"?><{root} {NS}>{body}</{root}>'


def rels(*targets):
    rows = "".join(
        f'<Relationship Id="rId{i}" Type="{t}" Target="{target}"{extra}/>'
        for i, (t, target, extra) in enumerate(targets, 1)
    )
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + rows
        + "</Relationships>"
    )


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    "</Types>"
)


def package(name, parts, package_rels=None):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", package_rels or rels((OFFICE_DOC, "word/document.xml", "")))
        for part, text in parts.items():
            z.writestr(part, text)


def p(inner="", ppr=""):
    return f"<w:p>{f'<w:pPr>{ppr}</w:pPr>' if ppr else ''}{inner}</w:p>"


def r(text="", rpr="", extra=""):
    t = f'<w:t xml:space="preserve">{text}</w:t>' if text else ""
    return f"<w:r>{f'<w:rPr>{rpr}</w:rPr>' if rpr else ''}{t}{extra}</w:r>"


# Run properties: counted in characters of the run, a paragraph mark's by
# one, an empty run's by nothing (but still seen as in a run).
package(
    "runs.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + p(r("Привет", '<w:highlight w:val="yellow"/>', "<w:tab/>"))
            + p(r("none", '<w:highlight w:val="none"/>'))
            + p(r("mark"), '<w:rPr><w:caps/></w:rPr>')
            + p(r("", '<w:smallCaps/>'))
            + p(r("ab", '<w:vanish w:val="0"/>'))
            + p(r("cd", '<w:vanish w:val="on"/>', '<w:sym w:char="F020"/><w:softHyphen/>'))
            + "</w:body>"
        )
    },
)

# Styles: only those in use count inside, directly, by default or as an
# ancestor; every "w:style" counts for itself; table style conditions are
# counted but not walked.
STYLES = doc(
    '<w:style w:type="paragraph" w:styleId="Used"><w:basedOn w:val="Base"/><w:rPr><w:caps/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Base"><w:basedOn w:val="Root"/><w:rPr><w:smallCaps/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Root"><w:pPr><w:keepNext/></w:pPr></w:style>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:kern w:val="16"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:default="0" w:styleId="NotDefault"><w:rPr><w:caps/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Unused"><w:basedOn w:val="Used"/><w:rPr><w:caps/></w:rPr></w:style>'
    '<w:style w:type="table" w:styleId="Grid"><w:tblStylePr w:type="firstRow"><w:rPr><w:caps/></w:rPr>'
    "</w:tblStylePr></w:style>"
    '<w:style w:type="paragraph"><w:rPr><w:caps/></w:rPr></w:style>',
    root="w:styles",
)
package(
    "styles.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + p(r("styled"), '<w:pStyle w:val="Used"/>')
            + '<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr><w:tr><w:tc>'
            + p(r("cell"))
            + "</w:tc></w:tr></w:tbl></w:body>"
        ),
        "word/styles.xml": STYLES,
    },
)

# Notes: separators and continuation notices are neither notes nor walked.
package(
    "notes.docx",
    {
        "word/document.xml": doc("<w:body>" + p(r("body")) + "</w:body>"),
        "word/footnotes.xml": doc(
            '<w:footnote w:type="separator" w:id="-1">'
            + p('<w:hyperlink r:id="x">' + r("sep") + "</w:hyperlink>")
            + "</w:footnote>"
            + '<w:footnote w:type="continuationSeparator" w:id="0">'
            + p('<w:hyperlink r:id="x">' + r("sep") + "</w:hyperlink>")
            + "</w:footnote>"
            + '<w:footnote w:id="1">'
            + p('<w:hyperlink r:id="x">' + r("note") + "</w:hyperlink>")
            + "</w:footnote>"
            + '<w:footnote w:type="normal" w:id="2">'
            + p(r("note"))
            + "</w:footnote>",
            root="w:footnotes",
        ),
        "word/endnotes.xml": doc(
            '<w:endnote w:type="continuationNotice" w:id="0">' + p(r("x")) + "</w:endnote>"
            '<w:endnote w:id="1">' + p(r("end")) + "</w:endnote>",
            root="w:endnotes",
        ),
        "word/header1.xml": doc(p('<w:hyperlink r:id="x">' + r("head") + "</w:hyperlink>"), root="w:hdr"),
        # Not a story: a part in a subfolder of "word/".
        "word/sub/header2.xml": doc(p('<w:hyperlink r:id="x">' + r("no") + "</w:hyperlink>"), root="w:hdr"),
    },
)

# Alternate content: the choice is walked, the fallback is not.
package(
    "alternate.docx",
    {
        "word/document.xml": doc(
            "<w:body><w:p><w:r><mc:AlternateContent>"
            '<mc:Choice Requires="wps"><w:drawing><wp:anchor><wps:wsp/></wp:anchor></w:drawing></mc:Choice>'
            "<mc:Fallback><w:pict/><w:pict/></mc:Fallback>"
            "</mc:AlternateContent></w:r></w:p></w:body>"
        )
    },
)

# Sections: which header and footer references show.
package(
    "headers.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + p(
                "",
                "<w:sectPr>"
                '<w:headerReference w:type="first" r:id="a"/><w:headerReference w:type="default" r:id="b"/>'
                '<w:footerReference w:type="even" r:id="c"/><w:footerReference r:id="d"/>'
                "</w:sectPr>",
            )
            + p(
                "",
                "<w:sectPr>"
                '<w:headerReference w:type="first" r:id="a"/><w:headerReference w:type="default" r:id="b"/>'
                '<w:headerReference w:type="even" r:id="c"/><w:titlePg/>'
                "</w:sectPr>",
            )
            + '<w:sectPr><w:headerReference w:type="first" r:id="a"/><w:titlePg w:val="0"/></w:sectPr>'
            + "</w:body>"
        )
    },
)


def instr(text):
    return f'<w:r><w:instrText xml:space="preserve">{text}</w:instrText></w:r>'


# Field codes: upper-case keywords other than the page counters count.
package(
    "fields.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + p(instr(" PAGE ") + instr("NUMPAGES") + instr("SECTIONPAGES \\* MERGEFORMAT"))
            + p(instr(" DATE \\@ &quot;d.M.yyyy&quot;") + instr("TOC \\o &quot;1-3&quot;"))
            + p(instr(" date") + instr("   ") + instr("") + instr("A") + instr("Ref1"))
            + p('<w:fldSimple w:instr=" DATE "/><w:fldSimple w:instr="PAGE"/><w:fldSimple/>')
            + "</w:body>"
        )
    },
)


def cols(num):
    return f'<w:sectPr><w:cols w:num="{num}"/></w:sectPr>'


def table(tblpr, text="t"):
    return f"<w:tbl><w:tblPr>{tblpr}</w:tblPr><w:tr><w:tc>{p(r(text))}</w:tc></w:tr></w:tbl>"


# Attribute values: column counts, percentage widths, shading, bookmarks.
package(
    "values.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + "".join(p("", cols(n)) for n in ["2", "+3", "1", "+1", "-2", "2 ", "4294967296", "4294967295", "x"])
            + table('<w:tblW w:type="pct" w:w="0"/>')
            + table('<w:tblW w:type="pct" w:w="50%"/>')
            + table('<w:tblW w:type="dxa" w:w="5000"/>')
            + p("", '<w:shd w:val="clear" w:fill="FFFFFF"/>')
            + p("", '<w:shd w:val="pct25" w:color="auto"/>')
            + p("", '<w:shd w:val="pct25" w:color="000000"/>')
            + p("", '<w:shd w:val="clear" w:fill="D9D9D9"/>')
            + p("", '<w:shd w:val="nil" w:color="FF0000" w:fill="auto"/>')
            + p('<w:bookmarkStart w:id="0" w:name="_GoBack"/>')
            + p('<w:bookmarkStart w:id="1" w:name="_Toc1"/><w:bookmarkStart w:id="2" w:name="mark"/>')
            + "</w:body>"
        )
    },
)

# Part names: counted in lower case, relationships parts left out; the main
# part follows the package relationship, external ones passed over.
with zipfile.ZipFile(os.path.join(HERE, "parts.docx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", CONTENT_TYPES)
    z.writestr(
        "_rels/.rels",
        rels(
            (OFFICE_DOC, "http://example.invalid/doc.xml", ' TargetMode="External"'),
            (OFFICE_DOC, "/Word/Main.XML", ""),
        ),
    )
    z.writestr("Word/Main.XML", doc("<w:body>" + p(r("main")) + p(r("two")) + "</w:body>"))
    z.writestr("word/document.xml", doc("<w:body>" + p(r("not main")) + "</w:body>"))
    z.writestr("word/fonts/font1.odttf", b"\0" * 16)
    z.writestr("word/fonts/font2.odttf", b"\0" * 16)
    z.writestr("word/fonts/_rels/font1.odttf.rels", rels())
    z.writestr("word/VBAProject.bin", b"\0" * 16)
    z.writestr("customXml/item1.xml", "<a/>")
    z.writestr("customXml/itemProps1.xml", "<a/>")
    z.writestr("customXml/_rels/item1.xml.rels", rels())
    z.writestr("word/glossary/document.xml", doc("<w:body/>"))
    z.writestr("word/commentsExtended.xml", "<a/>")
    z.writestr(
        "docProps/app.xml",
        '<?xml version="1.0"?><Properties '
        'xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
        "<Application> Sample Writer </Application><AppVersion>1.2</AppVersion></Properties>",
    )

LONG = "Сорок восемь знаков это ровно столько сколько а конец"
# Samples: the first paragraph with text at the kind's first counted place.
package(
    "samples.docx",
    {
        "word/document.xml": doc(
            "<w:body>"
            + p()
            + '<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr><w:tr><w:tc>'
            + p()
            + "</w:tc><w:tc>"
            + p(r("  Cell \t text "))
            + "</w:tc></w:tr></w:tbl>"
            + p('<w:bookmarkStart w:id="1" w:name="a"/>')
            + p(r("Second", extra="<w:tab/>") + r("tab") + '<w:bookmarkStart w:id="2" w:name="b"/>')
            + p(
                r("kept ")
                + '<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>'
                + instr(" DATE ")
                + '<w:ins><w:r><w:t>in</w:t></w:r></w:ins>'
            )
            + p(r(LONG, '<w:highlight w:val="green"/>'))
            + "</w:body>"
        )
    },
)
