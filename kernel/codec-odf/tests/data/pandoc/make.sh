#!/bin/sh
# Makes the pandoc-written ODT fixtures from the Markdown sources here; run
# once, the results are committed. The picture is a small PNG made first.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
raw = b"".join(b"\0" + b"\xff\x00\x00" * 16 for _ in range(16))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open("square.png", "wb").write(png)
PY
for f in *.md; do
    pandoc -s -f markdown -t odt -o "${f%.md}.odt" "$f"
done
rm square.png
