#!/usr/bin/python3
"""Writes a native package whose content.xml holds one paragraph with a single
run of RUN bytes of "a", deflated at the highest level, with a correct
manifest digest: a package of a megabyte that unpacks to a gigabyte.

    make_text_run.py OUT RUN [DECLARED]

DECLARED, when given, replaces the uncompressed size the archive records
for content.xml (the data and its CRC stay those of the whole run).
"""
import hashlib
import struct
import sys
import zlib

CHUNK = 1 << 24

HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
        b'<w:document xmlns:m="urn:quobrix:core:1" xmlns:w="urn:quobrix:write:1" '
        b'xmlns:t="urn:quobrix:text:1"><w:body><w:section><t:p><t:r>')
TAIL = b'</t:r></t:p></w:section></w:body></w:document>\n'


def pieces(run):
    yield HEAD
    block = b"a" * CHUNK
    left = run
    while left:
        n = min(left, CHUNK)
        yield block if n == CHUNK else block[:n]
        left -= n
    yield TAIL


def content(run):
    """Deflated bytes, CRC-32, size and SHA-256 of content.xml, streamed."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    digest = hashlib.sha256()
    crc, size, packed = 0, 0, []
    for piece in pieces(run):
        digest.update(piece)
        crc = zlib.crc32(piece, crc)
        size += len(piece)
        packed.append(packer.compress(piece))
    packed.append(packer.flush())
    return b"".join(packed), crc, size, digest.hexdigest()


class Zip:
    def __init__(self):
        self.out = bytearray()
        self.central = bytearray()
        self.count = 0

    def add(self, name, data, method, crc, size):
        name = name.encode()
        offset = len(self.out)
        self.out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, crc, len(data), size,
                                len(name), 0) + name + data
        self.central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x21, crc,
                                    len(data), size, len(name), 0, 0, 0, 0, 0, offset) + name
        self.count += 1

    def stored(self, name, data):
        self.add(name, data, 0, zlib.crc32(data), len(data))

    def finish(self):
        start = len(self.out)
        self.out += self.central
        self.out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, self.count, self.count, len(self.central), start, 0)
        return bytes(self.out)


def main():
    out, run = sys.argv[1], int(sys.argv[2])
    packed, crc, size, sha = content(run)
    declared = int(sys.argv[3]) if len(sys.argv) > 3 else size
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<m:manifest xmlns:m="urn:quobrix:core:1" version="1.0" app="write" min-reader="1.0">'
                f'<m:part path="content.xml" type="application/xml" size="{size}" sha256="{sha}" '
                'compression="deflate"/></m:manifest>\n').encode()
    z = Zip()
    z.stored("mimetype", b"application/vnd.quobrix.write")
    z.stored("manifest.xml", manifest)
    z.add("content.xml", packed, 8, crc, declared)
    with open(out, "wb") as f:
        f.write(z.finish())


if __name__ == "__main__":
    main()
