#!/usr/bin/python3
"""Writes the picture fixtures the peer tests read, into DIR.

    make_fixtures.py DIR

png/: every accepted colour type and bit depth, plain and Adam7, every kind
of tRNS, short palettes, ancillary chunks with bad CRCs, a missing IEND and
trailing bytes; written here byte by byte (zlib for the IDAT stream), with
all five row filters.
jpeg/: cjpeg files (baseline, optimised, progressive, restart intervals,
4:4:4, 4:2:2, 4:2:0, greyscale, RGB), a CMYK file from PIL and a YCCK file
from ImageMagick, and EXIF orientations 1 to 8 written with exiftool. Beside
each: NAME.pil (PIL's size, then its exif_transpose geometry and RGB bytes)
and orientations.txt from exiftool.
gif/: files written here with a greedy LZW coder (interlaced, global and
local tables, transparency, animation, an image smaller than the screen,
deferred clear, full dictionaries, the terminator-then-trailer ending).
Beside each: NAME.pil, PIL's first frame as RGBA.
"""
import io
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageOps

OUT = sys.argv[1]
rng = random.Random(20261219)


def chunk(kind, body, good=True):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc if good else crc ^ 0xA5A5)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp, start):
    out, prev = bytearray(), bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        f = (start + i) % 5
        line = bytearray([f])
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            line.append((v - pred) & 255)
        out += line
        prev = row
    return bytes(out)


def scanlines(pixels, w, h, colour, depth, adam7):
    """pixels[y][x] is a tuple of samples."""
    bpp = max(1, CHANNELS[colour] * depth // 8)
    passes = ADAM7 if adam7 else [(0, 0, 1, 1)]
    raw = b""
    for n, (x0, y0, dx, dy) in enumerate(passes):
        xs = list(range(x0, w, dx))
        ys = list(range(y0, h, dy))
        if not xs or not ys:
            continue
        rows = [pack_row([s for x in xs for s in pixels[y][x]], depth) for y in ys]
        raw += filter_rows(rows, bpp, n)
    return raw


def png(name, w, h, colour, depth, pixels, adam7=False, plte=None, trns=None, extra=b"", iend=True, tail=b""):
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 1 if adam7 else 0))
    data += extra
    if plte is not None:
        data += chunk(b"PLTE", bytes(plte))
    if trns is not None:
        data += chunk(b"tRNS", bytes(trns))
    z = zlib.compress(scanlines(pixels, w, h, colour, depth, adam7), 6)
    for i in range(0, len(z), 997):  # several IDAT chunks
        data += chunk(b"IDAT", z[i:i + 997])
    if iend:
        data += chunk(b"IEND", b"")
    data += tail
    with open(os.path.join(OUT, "png", name), "wb") as f:
        f.write(data)


def random_pixels(w, h, colour, depth, limit=None):
    top = (1 << depth) - 1 if limit is None else limit
    return [[tuple(rng.randint(0, top) for _ in range(CHANNELS[colour])) for _ in range(w)] for _ in range(h)]


def make_png():
    os.makedirs(os.path.join(OUT, "png"), exist_ok=True)
    depths = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}
    for colour, ds in depths.items():
        for depth in ds:
            for adam7 in (False, True):
                w, h = 13, 11
                plte = None
                if colour == 3:
                    n = 1 << depth
                    plte = [rng.randint(0, 255) for _ in range(3 * n)]
                px = random_pixels(w, h, colour, depth)
                png(f"c{colour}d{depth}{'i' if adam7 else ''}.png", w, h, colour, depth, px, adam7, plte)
    # Transparency keys of each kind: the key appears among the pixels.
    for depth in (1, 2, 4, 8, 16):
        px = random_pixels(9, 7, 0, depth)
        key = px[3][4][0]
        png(f"trns-grey{depth}.png", 9, 7, 0, depth, px, trns=struct.pack(">H", key))
    px = random_pixels(9, 7, 2, 8, limit=3)
    png("trns-rgb8.png", 9, 7, 2, 8, px, trns=struct.pack(">HHH", *px[2][2]))
    # 16-bit key (0x1234, 0, 0xFFFF) beside samples with the same high bytes.
    px = [[(0x1234, 0, 0xFFFF) if (x + y) % 3 == 0 else (0x1200 + rng.randint(0, 255), rng.randint(0, 255), 0xFF00 + rng.randint(0, 255)) for x in range(8)] for y in range(6)]
    png("trns-rgb16.png", 8, 6, 2, 16, px, trns=struct.pack(">HHH", 0x1234, 0, 0xFFFF))
    png("trns-rgb16i.png", 8, 6, 2, 16, px, adam7=True, trns=struct.pack(">HHH", 0x1234, 0, 0xFFFF))
    plte = [rng.randint(0, 255) for _ in range(3 * 16)]
    px = random_pixels(10, 10, 3, 4)
    png("trns-palette-short.png", 10, 10, 3, 4, px, plte=plte, trns=[0, 60, 120, 250, 7])
    png("trns-palette-full.png", 10, 10, 3, 4, px, plte=plte, trns=[rng.randint(0, 255) for _ in range(16)])
    # Palettes shorter than the indices the pixels use.
    png("short-palette2.png", 12, 5, 3, 2, random_pixels(12, 5, 3, 2), plte=[1, 2, 3, 4, 5, 6, 7, 8, 9])
    png("short-palette8.png", 12, 5, 3, 8, random_pixels(12, 5, 3, 8), plte=list(range(30)), trns=[9, 99])
    # Ancillary chunks with wrong CRCs, before and after the image data.
    bad = chunk(b"tEXt", b"Comment\x00broken", good=False) + chunk(b"gAMA", struct.pack(">I", 45455), good=False)
    png("bad-ancillary-crc.png", 7, 7, 6, 8, random_pixels(7, 7, 6, 8), extra=bad)
    png("no-iend.png", 7, 5, 2, 8, random_pixels(7, 5, 2, 8), iend=False)
    png("trailing.png", 7, 5, 4, 8, random_pixels(7, 5, 4, 8), tail=b"garbage after the end" * 3)
    # A larger picture, so that every reduction up to 64 leaves several cells.
    w, h = 301, 203
    px = [[((x * 3 + y) & 255, (y * 5) & 255, (x ^ y) & 255, (x * y) & 255) for x in range(w)] for y in range(h)]
    png("large-rgba.png", w, h, 6, 8, px)
    png("large-rgbai.png", w, h, 6, 8, px, adam7=True)


def photo(w, h):
    """Smooth gradients with a little noise and a few hard edges, like a photograph."""
    im = Image.new("RGB", (w, h))
    data = []
    for y in range(h):
        for x in range(w):
            edge = 60 if (x // 23 + y // 17) % 2 else 0
            data.append((
                max(0, min(255, (x * 255) // w + rng.randint(-6, 6))),
                max(0, min(255, (y * 255) // h + edge + rng.randint(-6, 6))),
                max(0, min(255, 128 + ((x - y) % 64) * 2 - edge)),
            ))
    im.putdata(data)
    return im


def write_pil(path):
    """NAME.pil: 'W H' as PIL reads the file, then the exif_transpose geometry and RGB bytes."""
    im = Image.open(path)
    w, h = im.size
    turned = ImageOps.exif_transpose(im).convert("RGB")
    with open(path + ".pil", "wb") as f:
        f.write(f"{w} {h} {turned.size[0]} {turned.size[1]}\n".encode())
        f.write(turned.tobytes())


def make_jpeg():
    d = os.path.join(OUT, "jpeg")
    os.makedirs(d, exist_ok=True)
    src = os.path.join(d, "photo.ppm")
    photo(157, 93).save(src)
    grey = os.path.join(d, "photo.pgm")
    photo(157, 93).convert("L").save(grey)
    variants = {
        "baseline420": ["-quality", "90"],
        "optimised": ["-quality", "90", "-optimize"],
        "progressive": ["-quality", "90", "-progressive"],
        "progressive444": ["-quality", "90", "-progressive", "-sample", "1x1"],
        "restart-rows": ["-quality", "90", "-restart", "1"],
        "restart-blocks": ["-quality", "85", "-restart", "7B", "-sample", "2x1"],
        "s444": ["-quality", "90", "-sample", "1x1"],
        "s422": ["-quality", "90", "-sample", "2x1"],
        "s420": ["-quality", "75", "-sample", "2x2"],
        "rgb": ["-quality", "90", "-rgb"],
    }
    for name, args in variants.items():
        subprocess.run(["cjpeg", *args, "-outfile", os.path.join(d, name + ".jpg"), src], check=True)
    subprocess.run(["cjpeg", "-quality", "90", "-grayscale", "-outfile", os.path.join(d, "grey.jpg"), grey], check=True)
    subprocess.run(["cjpeg", "-quality", "90", "-progressive", "-outfile", os.path.join(d, "grey-progressive.jpg"), grey], check=True)
    # Inverted CMYK with the Adobe segment's transform 0 (PIL), and YCCK (ImageMagick).
    photo(64, 48).convert("CMYK").save(os.path.join(d, "cmyk.jpg"), quality=92)
    subprocess.run(["/usr/bin/convert", src, "-colorspace", "CMYK", "-quality", "92", os.path.join(d, "ycck.jpg")], check=True)
    # EXIF orientations on a picture that is not square.
    base = os.path.join(d, "s444.jpg")
    args = []
    for n in range(1, 9):
        out = os.path.join(d, f"orient{n}.jpg")
        if os.path.exists(out):
            os.remove(out)
        args += ["-q", "-n", f"-Orientation={n}", "-o", out, base, "-execute"]
    argfile = os.path.join(d, "exif.args")
    with open(argfile, "w") as f:
        f.write("\n".join(args[:-1]) + "\n")
    subprocess.run(["exiftool", "-@", argfile], check=True)
    names = sorted(f for f in os.listdir(d) if f.endswith(".jpg"))
    for n in names:
        write_pil(os.path.join(d, n))
    tags = subprocess.run(["exiftool", "-n", "-T", "-FileName", "-Orientation", *[os.path.join(d, n) for n in names]],
                          check=True, capture_output=True, text=True).stdout
    with open(os.path.join(d, "orientations.txt"), "w") as f:
        f.write(tags)


class Lzw:
    """A greedy LZW coder as GIF writers use it, with knobs for odd streams."""

    def __init__(self, min_size, clear_when_full=True):
        self.min, self.clear_when_full = min_size, clear_when_full
        self.bits, self.count, self.out = 0, 0, bytearray()

    def put(self, code, width):
        self.bits |= code << self.count
        self.count += width
        while self.count >= 8:
            self.out.append(self.bits & 255)
            self.bits >>= 8
            self.count -= 8

    def encode(self, indices, cut_end=False):
        clear, end = 1 << self.min, (1 << self.min) + 1
        width, nxt = self.min + 1, clear + 2
        table = {}
        self.put(clear, width)
        cur = None
        for k in indices:
            if cur is not None and (cur, k) in table:
                cur = table[(cur, k)]
                continue
            if cur is not None:
                self.put(cur, width)
                if nxt < 4096:
                    table[(cur, k)] = nxt
                    nxt += 1
                elif self.clear_when_full:
                    self.put(clear, width)
                    table, width, nxt = {}, self.min + 1, clear + 2
                    cur = k
                    continue
            cur = k
            # The decoder grows its width one code later than the coder adds it.
            if nxt > (1 << width) and width < 12:
                width += 1
        self.put(cur, width)
        if cut_end:
            self.put(end & ((1 << (8 - self.count % 8)) - 1) if self.count % 8 else 0, (8 - self.count % 8) % 8)
        else:
            self.put(end, width)
        if self.count:
            self.out.append(self.bits & 255)
        return bytes(self.out)


def sub_blocks(data, sizes=255):
    out = bytearray()
    for i in range(0, len(data), sizes):
        part = data[i:i + sizes]
        out.append(len(part))
        out += part
    return bytes(out) + b"\x00"


def table_bits(entries):
    n = 0
    while (2 << n) < entries:
        n += 1
    return n


def gif(name, sw, sh, frames, global_table=None, background=0, trailer=b"\x3b"):
    """frames: dicts with left, top, w, h, indices, and optional local, interlace, transparent, min_size, cut_end."""
    data = b"GIF89a" + struct.pack("<HH", sw, sh)
    if global_table:
        data += bytes([0x80 | table_bits(len(global_table) // 3) | 0x70, background, 0]) + bytes(global_table)
    else:
        data += bytes([0, background, 0])
    data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # an application extension to skip
    for fr in frames:
        if "transparent" in fr:
            data += b"\x21\xf9\x04" + bytes([1 | (1 << 2), 10, 0, fr["transparent"], 0])
        data += b"\x2c" + struct.pack("<HHHH", fr["left"], fr["top"], fr["w"], fr["h"])
        flags = 0x40 if fr.get("interlace") else 0
        local = fr.get("local")
        if local:
            flags |= 0x80 | table_bits(len(local) // 3)
        data += bytes([flags]) + (bytes(local) if local else b"")
        rows = list(range(fr["h"]))
        if fr.get("interlace"):
            rows = list(range(0, fr["h"], 8)) + list(range(4, fr["h"], 8)) + list(range(2, fr["h"], 4)) + list(range(1, fr["h"], 2))
        ordered = [fr["indices"][r * fr["w"] + c] for r in rows for c in range(fr["w"])]
        size = fr.get("min_size", 8)
        lzw = Lzw(size, fr.get("clear_when_full", True)).encode(ordered, fr.get("cut_end", False))
        data += bytes([size]) + sub_blocks(lzw, fr.get("block", 255))
    data += trailer
    with open(os.path.join(OUT, "gif", name), "wb") as f:
        f.write(data)


def distinct_palette(n):
    """n colours that differ in every channel, so an RGBA names its index."""
    return [c for i in range(n) for c in (i, (i * 7 + 3) & 255, 255 - i)]


def make_gif():
    d = os.path.join(OUT, "gif")
    os.makedirs(d, exist_ok=True)
    pal = distinct_palette(256)
    noise = lambda n, top=255: [rng.randint(0, top) for _ in range(n)]
    smooth = lambda w, h: [((x // 3) + (y // 2)) & 255 for y in range(h) for x in range(w)]
    gif("plain.gif", 40, 30, [dict(left=0, top=0, w=40, h=30, indices=smooth(40, 30))], pal)
    gif("interlaced.gif", 23, 37, [dict(left=0, top=0, w=23, h=37, indices=noise(23 * 37), interlace=True)], pal)
    gif("local-table.gif", 20, 20, [dict(left=0, top=0, w=20, h=20, indices=noise(400, 15), local=distinct_palette(16)[::-1], min_size=4)], pal[:48])
    gif("no-global.gif", 16, 9, [dict(left=0, top=0, w=16, h=9, indices=noise(144, 3), local=distinct_palette(4), min_size=2)])
    gif("transparent.gif", 17, 13, [dict(left=0, top=0, w=17, h=13, indices=noise(221, 7), transparent=5, min_size=3)], pal[:24])
    gif("animation.gif", 30, 20, [dict(left=0, top=0, w=30, h=20, indices=smooth(30, 20)),
                                  dict(left=5, top=5, w=10, h=10, indices=noise(100), local=pal[::-1])], pal)
    gif("smaller.gif", 50, 40, [dict(left=7, top=9, w=21, h=17, indices=noise(21 * 17, 63), min_size=6)], pal[:192], background=33)
    gif("smaller-transparent.gif", 50, 40, [dict(left=40, top=30, w=10, h=10, indices=noise(100, 63), transparent=2, min_size=6)], pal[:192], background=5)
    # Noise fills the dictionary quickly: one stream clears when full, the other keeps the full table.
    gif("full-clear.gif", 200, 150, [dict(left=0, top=0, w=200, h=150, indices=noise(30000))], pal)
    gif("deferred-clear.gif", 200, 150, [dict(left=0, top=0, w=200, h=150, indices=noise(30000), clear_when_full=False)], pal)
    gif("small-blocks.gif", 33, 33, [dict(left=0, top=0, w=33, h=33, indices=noise(33 * 33, 31), min_size=5, block=17)], pal[:96])
    gif("cut-end.gif", 19, 7, [dict(left=0, top=0, w=19, h=7, indices=noise(133, 15), min_size=4, cut_end=True)], pal[:48])
    for n in sorted(os.listdir(d)):
        if not n.endswith(".gif"):
            continue
        im = Image.open(os.path.join(d, n))
        im.seek(0)
        with open(os.path.join(d, n + ".pil"), "wb") as f:
            f.write(f"{im.size[0]} {im.size[1]}\n".encode())
            f.write(im.convert("RGBA").tobytes())


make_png()
make_jpeg()
make_gif()
