#!/usr/bin/python3
"""Packages for the package reader, made once with zipfile and committed.

`make.py make DIR` writes every package of the table below into DIR, the
damaged ones with their central directory edited where zipfile would not
write what we need. `make.py binding FILE...` prints, per package, the
binding of its meta.xml and the SHA-256 of its carried part, computed here
from the meta.xml values with hashlib alone.
"""

import base64
import hashlib
import os
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

TEXT = "application/vnd.oasis.opendocument.text"
TEMPLATE = "application/vnd.oasis.opendocument.text-template"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TEXTNS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
META = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
DC = "http://purl.org/dc/elements/1.1/"
XLINK = "http://www.w3.org/1999/xlink"
MANIFEST_NS = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"
CARRIER_NS = "urn:quobrix:document-properties:1"
CARRIER = "Quobrix/document-properties.xml"
COMPAT = "VididadoDedude/compatibility.xml"
COMPAT_NS = "urn:tavrineloffice:compatibility:v1"
MIB = 1 << 20

CONTENT = (
    f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="{OFFICE}" '
    f'xmlns:text="{TEXTNS}" office:version="1.3"><office:body><office:text>'
    "<text:p>Текст пакета</text:p></office:text></office:body></office:document-content>"
)
STYLES = f'<office:document-styles xmlns:office="{OFFICE}" office:version="1.3"><office:styles/></office:document-styles>'


def manifest_body(entries=""):
    return (
        f'<manifest:manifest xmlns:manifest="{MANIFEST_NS}" manifest:version="1.3">'
        f'<manifest:file-entry manifest:full-path="/" manifest:media-type="{TEXT}"/>'
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
        f"{entries}</manifest:manifest>"
    )


MANIFEST = '<?xml version="1.0" encoding="UTF-8"?>\n' + manifest_body()
DOCTYPE = '<!DOCTYPE manifest:manifest PUBLIC "-//OpenOffice.org//DTD Manifest 1.0//EN" "Manifest.dtd">'


def meta(title="Отчёт", creator="Анна", extra=""):
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-meta xmlns:office="{OFFICE}" '
        f'xmlns:meta="{META}" xmlns:dc="{DC}" xmlns:xlink="{XLINK}" office:version="1.3"><office:meta>'
        f"<dc:title>{title}</dc:title><dc:creator>{creator}</dc:creator>"
        "<meta:initial-creator>Борис</meta:initial-creator>"
        "<meta:creation-date>2024-03-01T10:00:00</meta:creation-date><dc:date>2024-03-02T11:30:00</dc:date>"
        "<meta:editing-cycles>3</meta:editing-cycles><meta:keyword>план</meta:keyword><meta:keyword>год</meta:keyword>"
        '<meta:template xlink:href="Normal.ott" xlink:title="Обычный"/>'
        '<meta:user-defined meta:name="Отдел" meta:value-type="string">Продажи</meta:user-defined>'
        '<meta:user-defined meta:name="Номер">7</meta:user-defined>'
        f"{extra}</office:meta></office:document-meta>"
    )


# The stored form of the same values as another producer would write them.
STORED_ODF = meta().replace('office:version="1.3"', 'office:version="1.2"').replace("<office:meta>", "<office:meta>\n  ")

CORE = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    "<dc:title>{title}</dc:title><dc:creator>Борис</dc:creator><cp:lastModifiedBy>Анна</cp:lastModifiedBy>"
    '<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-01T10:00:00Z</dcterms:created>'
    '<dcterms:modified xsi:type="dcterms:W3CDTF">2024-03-02T11:30:00Z</dcterms:modified>'
    "</cp:coreProperties>"
)
CORE_META = (
    f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-meta xmlns:office="{OFFICE}" '
    f'xmlns:meta="{META}" xmlns:dc="{DC}" office:version="1.3"><office:meta>'
    "<dc:title>{title}</dc:title><dc:creator>Анна</dc:creator><meta:initial-creator>Борис</meta:initial-creator>"
    "<meta:creation-date>2024-03-01T10:00:00Z</meta:creation-date><dc:date>2024-03-02T11:30:00Z</dc:date>"
    "</office:meta></office:document-meta>"
)


# The binding: one "name=len:value" or "name=-" line per item, lengths in
# UTF-8 bytes, hashed with SHA-256.
def line(name, value):
    if value is None:
        return f"{name}=-\n".encode()
    data = value.encode()
    return f"{name}={len(data)}:".encode() + data + b"\n"


def direct_text(element):
    parts = [element.text or ""]
    for child in element:
        parts.append(child.tail or "")
    return "".join(parts)


def binding_of(meta_xml):
    root = ET.fromstring(meta_xml)
    holder = root.find(f"{{{OFFICE}}}meta")

    def text(ns, local):
        e = holder.find(f"{{{ns}}}{local}")
        return None if e is None else direct_text(e)

    out = b""
    for name, ns, local in [
        ("title", DC, "title"),
        ("subject", DC, "subject"),
        ("description", DC, "description"),
        ("language", DC, "language"),
        ("identifier", DC, "identifier"),
        ("initial-creator", META, "initial-creator"),
        ("creator", DC, "creator"),
        ("created", META, "creation-date"),
        ("modified", DC, "date"),
        ("printed", META, "print-date"),
        ("editing-cycles", META, "editing-cycles"),
        ("editing-duration", META, "editing-duration"),
    ]:
        out += line(name, text(ns, local))
    template = holder.find(f"{{{META}}}template")
    out += line("template-href", None if template is None else template.get(f"{{{XLINK}}}href"))
    out += line("template-title", None if template is None else template.get(f"{{{XLINK}}}title"))
    keywords = holder.findall(f"{{{META}}}keyword")
    out += line("keywords-count", str(len(keywords)))
    for k in keywords:
        out += line("keyword", direct_text(k))
    custom = holder.findall(f"{{{META}}}user-defined")
    out += line("custom-count", str(len(custom)))
    for c in custom:
        out += line("custom-name", c.get(f"{{{META}}}name", ""))
        out += line("custom-type", c.get(f"{{{META}}}value-type"))
        out += line("custom-value", direct_text(c))
    return hashlib.sha256(out).hexdigest()


def carrier(stored, meta_xml, version="1", fmt="odf", encoding="base64", digest=None, bind=None, inner="",
            text=None, root="p:property-source"):
    data = stored.encode() if isinstance(stored, str) else stored
    digest = hashlib.sha256(data).hexdigest() if digest is None else digest
    bind = binding_of(meta_xml) if bind is None else bind
    b64 = base64.b64encode(data).decode() if text is None else text
    attrs = [f'xmlns:p="{CARRIER_NS}"']
    for name, value in [("version", version), ("format", fmt), ("encoding", encoding), ("binding", bind),
                        ("sha256", digest)]:
        if value is not None:
            attrs.append(f'{name}="{value}"')
    return f'<{root} {" ".join(attrs)}>{b64}{inner}</{root}>'


def write(path, entries, mimetype=TEXT):
    """entries: (name, text or bytes); a mimetype of None leaves it out."""
    with zipfile.ZipFile(path, "w") as z:
        if mimetype is not None:
            z.writestr(zipfile.ZipInfo("mimetype"), mimetype)
        for name, data in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def parts(manifest=MANIFEST, content=CONTENT, styles=STYLES, more=()):
    out = [("META-INF/manifest.xml", manifest), ("content.xml", content)]
    if styles is not None:
        out.append(("styles.xml", styles))
    return out + list(more)


# Central directory records parsed, edited and written back; the end record
# is told the new directory size.
def edit_directory(path, edit):
    data = bytearray(open(path, "rb").read())
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    records = []
    at = offset
    for _ in range(count):
        fixed = bytearray(data[at:at + 46])
        n, e, c = struct.unpack_from("<HHH", fixed, 28)
        name = bytes(data[at + 46:at + 46 + n])
        extra = bytes(data[at + 46 + n:at + 46 + n + e])
        comment = bytes(data[at + 46 + n + e:at + 46 + n + e + c])
        records.append([fixed, name, extra, comment])
        at += 46 + n + e + c
    edit(records)
    directory = b""
    for fixed, name, extra, comment in records:
        struct.pack_into("<HHH", fixed, 28, len(name), len(extra), len(comment))
        directory += bytes(fixed) + name + extra + comment
    tail = bytearray(data[end:])
    struct.pack_into("<I", tail, 12, len(directory))
    open(path, "wb").write(bytes(data[:offset]) + directory + bytes(tail))


def declare(sizes):
    """Declared uncompressed sizes by entry name; above 32 bits as ZIP64."""
    def edit(records):
        for r in records:
            name = r[1].decode()
            if name not in sizes:
                continue
            size = sizes[name]
            if size >= 0xFFFFFFFF:
                struct.pack_into("<I", r[0], 24, 0xFFFFFFFF)
                r[2] = struct.pack("<HHQ", 1, 8, size) + r[2]
            else:
                struct.pack_into("<I", r[0], 24, size)
    return edit


def utf16(text, little):
    return (b"\xff\xfe" + text.encode("utf-16-le")) if little else (b"\xfe\xff" + text.encode("utf-16-be"))


def doctype_manifest(declaration, after=None):
    body = manifest_body() if after is None else after
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + declaration + "\n" + body


def make(folder):
    os.makedirs(folder, exist_ok=True)

    def pkg(name, entries, mimetype=TEXT):
        write(os.path.join(folder, name), entries, mimetype)
        return os.path.join(folder, name)

    open(os.path.join(folder, "not-zip.odt"), "wb").write(b"PK\x03\x04 this is no archive")
    pkg("plain.odt", parts())
    pkg("template.ott", parts(), TEMPLATE)
    pkg("no-styles.odt", parts(styles=None))
    pkg("duplicate-entry.odt", parts(more=[("Thumbnails/thumbnail.png", b"a"), ("Thumbnails/thumbnail.png", b"b")]))
    edit_directory(pkg("entry-64mib.odt", parts(more=[("extra.bin", b"x")])), declare({"extra.bin": 64 * MIB}))
    edit_directory(pkg("entry-over-64mib.odt", parts(more=[("extra.bin", b"x")])),
                   declare({"extra.bin": 64 * MIB + 1}))
    real = len(TEXT) + sum(len(d.encode()) for _, d in parts())
    bins = [(f"bin{i}", b"x") for i in range(4)]
    for name, total in [("sum-256mib.odt", 256 * MIB), ("sum-over-256mib.odt", 256 * MIB + 1)]:
        sizes = {f"bin{i}": 64 * MIB for i in range(3)}
        sizes["bin3"] = total - real - 3 * 64 * MIB
        edit_directory(pkg(name, parts(more=bins)), declare(sizes))
    edit_directory(pkg("size-overflow.odt", parts(more=[("huge.bin", b"x")])), declare({"huge.bin": (1 << 64) - 1}))

    def bad_crc(records):
        for r in records:
            if r[1] == b"content.xml":
                struct.pack_into("<I", r[0], 16, struct.unpack_from("<I", r[0], 16)[0] ^ 1)
    edit_directory(pkg("content-crc.odt", parts()), bad_crc)

    pkg("mimetype-newline.odt", parts(), TEXT + "\n")
    pkg("mimetype-spreadsheet.odt", parts(), "application/vnd.oasis.opendocument.spreadsheet")
    pkg("mimetype-long.odt", parts(), TEXT + " " * 300)
    pkg("no-mimetype.odt", parts(), None)
    pkg("no-manifest.odt", parts()[1:])
    pkg("no-content.odt", [p for p in parts() if p[0] != "content.xml"])

    pkg("manifest-utf8-bom.odt", parts(manifest="\ufeff" + MANIFEST))
    decl16 = '<?xml version="1.0" encoding="UTF-16"?>\n'
    for little, tag in [(True, "le"), (False, "be")]:
        pkg(f"manifest-utf16{tag}.odt", parts(manifest=utf16(decl16 + manifest_body(), little)))
        pkg(f"manifest-utf16{tag}-doctype.odt",
            parts(manifest=utf16(decl16 + DOCTYPE + "\n" + manifest_body(), little)))
    pkg("manifest-utf16-odd.odt", parts(manifest=utf16(manifest_body(), True) + b"\x00"))
    pkg("manifest-utf16-lone-surrogate.odt", parts(manifest=utf16("<a/>", True) + b"\x00\xd8"))
    pkg("manifest-bad-utf8.odt", parts(manifest=MANIFEST.encode() + b"<!-- \xc3\x28 -->"))
    pkg("manifest-doctype.odt", parts(manifest=doctype_manifest(DOCTYPE)))
    pkg("manifest-doctype-system.odt",
        parts(manifest=doctype_manifest('<!DOCTYPE manifest:manifest SYSTEM "Manifest.dtd">')))
    # The declaration is blanked; the stray end tag after it is an error at
    # the same stored byte as without the declaration.
    broken = manifest_body().replace("</manifest:manifest>", "</manifest:broken></manifest:manifest>")
    pkg("manifest-doctype-xml-error.odt", parts(manifest=doctype_manifest(DOCTYPE, broken)))
    doctypes = {
        "unclosed-comment": '<!-- no end <manifest:manifest/>',
        "unclosed-pi": '<?xml version="1.0"',
        "second-doctype": DOCTYPE + DOCTYPE,
        "doctype-no-space": '<!DOCTYPEmanifest:manifest SYSTEM "m.dtd">',
        "doctype-no-root": '<!DOCTYPE  >',
        "doctype-no-identifier": "<!DOCTYPE manifest:manifest>",
        "doctype-subset-after-name": "<!DOCTYPE manifest:manifest[]>",
        "doctype-internal": '<!DOCTYPE manifest:manifest SYSTEM "m.dtd" [<!ENTITY a "b">]>',
        "doctype-unknown-keyword": '<!DOCTYPE manifest:manifest LOCAL "m.dtd">',
        "doctype-unquoted": "<!DOCTYPE manifest:manifest SYSTEM m.dtd>",
        "doctype-unclosed": "<!DOCTYPE manifest:manifest SYSTEM 'm.dtd>",
        "doctype-bad-char": '<!DOCTYPE manifest:manifest SYSTEM "m\x01.dtd">',
        "doctype-bad-public": '<!DOCTYPE manifest:manifest PUBLIC "-//Пакет//EN" "m.dtd">',
        "doctype-public-no-space": '<!DOCTYPE manifest:manifest PUBLIC "-//A//EN""m.dtd">',
        "doctype-root-mismatch": '<!DOCTYPE manifest SYSTEM "m.dtd">',
    }
    for name, declaration in doctypes.items():
        pkg(f"manifest-{name}.odt", parts(manifest='<?xml version="1.0" encoding="UTF-8"?>\n' + declaration +
                                          ("" if name.startswith("unclosed") else "\n" + manifest_body())))
    pkg("manifest-malformed.odt", parts(manifest=MANIFEST.replace("</manifest:manifest>", "")))
    pkg("manifest-wrong-root.odt", parts(manifest=f'<manifest:files xmlns:manifest="{MANIFEST_NS}"/>'))
    pkg("manifest-encrypted.odt", parts(manifest=manifest_body(
        '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml">'
        '<manifest:encryption-data manifest:checksum-type="SHA1" manifest:checksum="AAAA"/>'
        "</manifest:file-entry>")))

    pkg("content-malformed.odt", parts(content=CONTENT[:-10]))
    pkg("content-wrong-root.odt", parts(content=STYLES))
    pkg("styles-malformed.odt", parts(styles=STYLES[:-5]))
    pkg("styles-wrong-root.odt", parts(styles=CONTENT))
    pkg("no-body-text.odt", parts(content=f'<office:document-content xmlns:office="{OFFICE}"><office:body>'
                                          "<office:spreadsheet/></office:body></office:document-content>"))

    m = meta()
    # odfpy reads only the parts the manifest lists.
    listed = '<?xml version="1.0" encoding="UTF-8"?>\n' + manifest_body(
        '<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>')
    pkg("meta.odt", parts(manifest=listed, more=[("meta.xml", m)]))
    pkg("meta-malformed.odt", parts(more=[("meta.xml", m[:-8])]))
    pkg("carrier-without-meta.odt", parts(more=[(CARRIER, carrier(STORED_ODF, m))]))
    carriers = {
        "valid": carrier(STORED_ODF, m),
        "valid-wrapped": carrier(STORED_ODF, m, text=base64.encodebytes(STORED_ODF.encode()).decode()),
        "malformed": carrier(STORED_ODF, m)[:-3],
        "upper-digest": carrier(STORED_ODF, m, digest=hashlib.sha256(STORED_ODF.encode()).hexdigest().upper()),
        "no-digest": carrier(STORED_ODF, m, digest="").replace(' sha256=""', ""),
        "version-3": carrier(STORED_ODF, m, version="3"),
        "version-10": carrier(STORED_ODF, m, version="10"),
        "no-version": carrier(STORED_ODF, m, version=None),
        "encoding-base-64": carrier(STORED_ODF, m, encoding="base-64"),
        "child-element": carrier(STORED_ODF, m, inner="<p:x/>"),
        "wrong-root": carrier(STORED_ODF, m, root="p:properties"),
        "format-odt": carrier(STORED_ODF, m, fmt="odt"),
        "no-format": carrier(STORED_ODF, m, fmt=None),
        "not-base64": carrier(STORED_ODF, m, text="not*base64"),
        "base64-32mib": carrier(STORED_ODF, m, text="A" * 44_739_244),
        "base64-over-32mib": carrier(STORED_ODF, m, text="A" * 44_739_245),
        "stored-unreadable": carrier("<nothing/>", m),
        "stale": carrier(STORED_ODF, meta(title="Старое")),
        "no-binding": carrier(STORED_ODF, m, bind="").replace(' binding=""', ""),
        "stored-differs": carrier(meta(title="Другое"), m),
    }
    for name, text in carriers.items():
        pkg(f"carrier-{name}.odt", parts(more=[("meta.xml", m), (CARRIER, text)]))
    # A document opened from DOCX keeps its core part; the title was then
    # edited in meta.xml by another program.
    pkg("carrier-docx.odt", parts(more=[("meta.xml", CORE_META.format(title="План")),
                                        (CARRIER, carrier(CORE.format(title="План"), CORE_META.format(title="План"),
                                                          fmt="docx"))]))
    pkg("carrier-docx-edited.odt",
        parts(more=[("meta.xml", CORE_META.format(title="План на год")),
                    (CARRIER, carrier(CORE.format(title="План"), CORE_META.format(title="План"), fmt="docx"))]))

    def compat(inner, version="1"):
        return f'<c:compatibility xmlns:c="{COMPAT_NS}" version="{version}">{inner}</c:compatibility>'
    for name, text in {
        "valid": compat('<c:suppressSpBfAfterPgBrk val="1"/><c:splitPgBreakAndParaMark val="false"/>'),
        "version-2": compat('<c:suppressSpBfAfterPgBrk val="1"/>', "2"),
        "unknown-field": compat('<c:other val="1"/>'),
        "duplicate": compat('<c:suppressSpBfAfterPgBrk val="1"/><c:suppressSpBfAfterPgBrk val="0"/>'),
        "bad-value": compat('<c:splitPgBreakAndParaMark val="yes"/>'),
        "empty": compat(""),
        "malformed": compat("")[:-2],
    }.items():
        pkg(f"compatibility-{name}.odt", parts(more=[(COMPAT, text)]))

    pkg("scripts.odt", parts(content=CONTENT.replace(
        "<office:body>", "<office:scripts><office:script><text:p>macro</text:p></office:script></office:scripts>"
        "<office:body>")))
    pkg("scripts-empty.odt", parts(content=CONTENT.replace("<office:body>", "<office:scripts/><office:body>")))


def bindings(files):
    for path in files:
        if not zipfile.is_zipfile(path):
            continue
        with zipfile.ZipFile(path) as z:
            names = z.namelist()
            if "meta.xml" not in names:
                continue
            try:
                bound = binding_of(z.read("meta.xml"))
            except ET.ParseError:
                continue
            stored = "-"
            if CARRIER in names:
                try:
                    root = ET.fromstring(z.read(CARRIER))
                    stored = hashlib.sha256(base64.b64decode("".join((root.text or "").split()), validate=True)).hexdigest()
                except Exception:
                    stored = "-"
            print(f"{os.path.basename(path)}\t{bound}\t{stored}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        bindings(sys.argv[2:])
