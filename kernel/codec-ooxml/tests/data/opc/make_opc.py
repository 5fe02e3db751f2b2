# Makes the odd packages of the package-layer tests:
#   /usr/bin/python3 make_opc.py   -> *.zip beside this script
# Each is a small ZIP written by zipfile, some with bytes edited afterwards
# (a stored CRC-32, the encrypted flag, the method, the central directory).
import struct
import zipfile

DATE = (2024, 1, 1, 0, 0, 0)
REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
DOC_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'


def write(name, parts, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(name, 'w', method) as z:
        for part, data in parts:
            info = zipfile.ZipInfo(part, date_time=DATE)
            info.compress_type = method
            z.writestr(info, data)


def edit(name, change):
    data = bytearray(open(name, 'rb').read())
    change(data)
    open(name, 'wb').write(bytes(data))


def headers(data):
    """Offsets of every local header and central header."""
    out = []
    pos = 0
    while True:
        pos = data.find(b'PK\x03\x04', pos)
        if pos < 0:
            break
        out.append(('local', pos))
        pos += 4
    pos = 0
    while True:
        pos = data.find(b'PK\x01\x02', pos)
        if pos < 0:
            break
        out.append(('central', pos))
        pos += 4
    return out


def patch_field(data, local_offset, central_offset, size, value):
    for kind, pos in headers(data):
        at = pos + (local_offset if kind == 'local' else central_offset)
        data[at:at + size] = value.to_bytes(size, 'little')


# Flags at 6 (local) and 8 (central), method at 8 and 10, CRC at 14 and 16.
def set_flag(bit):
    def change(data):
        for kind, pos in headers(data):
            at = pos + (6 if kind == 'local' else 8)
            flags = struct.unpack_from('<H', data, at)[0] | bit
            struct.pack_into('<H', data, at, flags)
    return change


doc = b'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>'

write('single.zip', [('word/document.xml', doc), ('\u00e9t\u00e9.xml', b'<a/>')])
# Only ASCII letters fold: these two names are two parts.
write('accents.zip', [('\u00c9T\u00c9.xml', b'upper'), ('\u00e9t\u00e9.xml', b'lower')])
write('folded.zip', [('word/document.xml', b'first'), ('Word/Document.xml', b'second')])
write('repeated.zip', [('word/document.xml', b'first'), ('word/document.xml', b'second')])

write('bad-crc.zip', [('word/document.xml', doc)])
edit('bad-crc.zip', lambda d: patch_field(d, 14, 16, 4, 0x12345678))

write('no-directory.zip', [('word/document.xml', doc), ('[Content_Types].xml', b'<Types/>')])
edit('no-directory.zip', lambda d: d.__delitem__(slice(d.find(b'PK\x01\x02'), None)))

write('encrypted-flag.zip', [('word/document.xml', doc)])
edit('encrypted-flag.zip', set_flag(1))

write('method-12.zip', [('word/document.xml', doc)])
edit('method-12.zip', lambda d: patch_field(d, 8, 10, 2, 12))


def rels(*items):
    body = ''.join(items)
    return f'<Relationships xmlns="{REL}">{body}</Relationships>'.encode()


write('rels.zip', [
    ('_rels/.rels', rels(f'<Relationship Id="rId1" Type="{DOC_TYPE}" Target="word/document.xml"/>')),
    ('word/document.xml', doc),
    ('word/_rels/document.xml.rels', rels(
        '<Relationship Id="rId1" Type="t/image" Target="media/a.png?x=1"/>',
        '<Relationship Id="rId2" Type="t/link" Target="http://example.com/x?y#z" TargetMode="External"/>',
        '<Relationship Id="rId3" Type="t/lower" Target="../customXml/item1.xml" TargetMode="external"/>',
        '<Relationship Id="rId4" Target="/word/styles.xml"/>',
        '<Relationship Type="t/no-id" Target="x.xml"/>',
        '<Relationship Id="rId5" Type="t/no-target"/>',
        '<Other Id="rId6" Target="other.xml"/>',
        '<Relationship Id="rId7" Type="t/first" Target="footnotes.xml#note"/>')),
    ('document.xml', doc),
    ('_rels/document.xml.rels', rels('<Relationship Id="top" Target="media/b.png"/>')),
    ('word/_rels/broken.xml.rels', b'<Relationships xmlns="' + REL.encode() + b'"><Relationship Id="x"></Relationships>'),
])

# An unqualified element name ending "Relationship" counts too.
write('plain-rels.zip', [
    ('_rels/.rels', b'<Root><Relationship Id="a" Target="word/document.xml"/><MyRelationship Id="b" Target="x"/></Root>'),
])

# Parts for the to_xml comparison: Strict and Transitional names under odd
# prefixes, a default namespace, unknown namespaces, escapes and xml:space.
STRICT_W = 'http://purl.oclc.org/ooxml/wordprocessingml/main'
write('namespaces.zip', [
    ('word/document.xml', (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<ns1:document xmlns:ns1="{STRICT_W}" '
        'xmlns:rr="http://purl.oclc.org/ooxml/officeDocument/relationships" xmlns:e="urn:example" '
        'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="e">'
        '<ns1:body><ns1:p e:flag="a&amp;b&quot;c&#9;d&#10;e&#13;f"><ns1:r><ns1:t xml:space="preserve"> x &lt; y '
        '&amp; "q" \u00e9\u4e2d</ns1:t></ns1:r><e:thing xmlns:f="urn:other" f:x="1"><f:deep>t&#13;u</f:deep>'
        '</e:thing><ns1:hyperlink rr:id="rId1"/></ns1:p>'
        '<p xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><r><t>default</t></r></p>'
        '</ns1:body></ns1:document>').encode()),
    ('word/plain.xml', b'<root a="1"><child>text<!-- comment -->more<?pi x?></child><![CDATA[<raw>]]></root>'),
])
