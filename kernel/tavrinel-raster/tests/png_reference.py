"""Checks PNG files written by the raster library with independent readers.

    png_reference.py DIR

Runs pngcheck -v once over every DIR/*.png, then for each file checks every
chunk CRC with binascii.crc32 and the zlib stream's Adler-32 with
zlib.adler32, and writes the pixels as PIL reads them (converted to RGBA) to
DIR/<name>.rgba. Prints one "ok NAME" or "bad NAME: why" line per file and
"pngcheck ok" or "pngcheck failed"; exits 1 on any failure.
"""
import binascii
import pathlib
import struct
import subprocess
import sys
import zlib

from PIL import Image


def check(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "no signature"
    at, idat, types = 8, b"", []
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if binascii.crc32(kind + body) != crc:
            return "CRC of %s" % kind.decode()
        types.append(kind)
        if kind == b"IDAT":
            idat += body
        at += 12 + length
    if types != [b"IHDR", b"IDAT", b"IEND"]:
        return "chunks %r" % types
    raw = zlib.decompress(idat)
    (adler,) = struct.unpack(">I", idat[-4:])
    if zlib.adler32(raw) != adler:
        return "Adler-32"
    image = Image.open(path).convert("RGBA")
    path.with_suffix(".rgba").write_bytes(image.tobytes())
    return None


def main():
    files = sorted(pathlib.Path(sys.argv[1]).glob("*.png"))
    failed = False
    for f in files:
        why = check(f)
        print("ok %s" % f.name if why is None else "bad %s: %s" % (f.name, why))
        failed |= why is not None
    result = subprocess.run(["pngcheck", "-v"] + [str(f) for f in files], capture_output=True, text=True)
    print("pngcheck ok" if result.returncode == 0 else "pngcheck failed\n" + result.stdout)
    return 1 if failed or result.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
