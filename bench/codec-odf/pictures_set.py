#!/usr/bin/python3
"""The picture set of the natural-size benchmark, and Pillow's time on it.

pictures_set.py make DIR      writes 120 distinct pictures, PNG, JPEG and GIF
                              of 1 KB to 8 MB (the JPEGs with 64 KB of EXIF
                              and ICC data before the frame header), as
                              DIR/NNN.ext
pictures_set.py time DIR N R  holds the pictures in memory, cycles through
                              them N times in all, and prints the median of R
                              runs, in seconds, of Image.open with .size and
                              .info over the N
"""
import io
import math
import os
import statistics
import sys
import time

from PIL import Image, ImageFile

# Progressive JPEGs are written in one buffer, which must hold the 64 KB of
# EXIF and ICC data of the small ones too.
ImageFile.MAXBLOCK = 1 << 24

DISTINCT = 120


def noise(w, h, mode):
    bands = {"RGB": 3, "L": 1, "P": 1}[mode]
    return Image.frombytes(mode, (w, h), os.urandom(w * h * bands))


def exif_block(size):
    exif = Image.Exif()
    exif[0x010E] = "x" * size  # ImageDescription
    exif[0x011A] = 150
    exif[0x011B] = 150
    exif[0x0128] = 2
    return exif.tobytes()


def picture(i):
    """Picture i, sized log-uniformly between 1 KB and 8 MB."""
    target = 1024 * math.exp(math.log(8192) * i / (DISTINCT - 1))
    kind = i % 3
    if kind == 0:
        side = max(8, int(math.sqrt(target / 3)))
        out = io.BytesIO()
        noise(side, side, "RGB").save(out, "PNG", compress_level=1, dpi=(300, 300))
        return "png", out.getvalue()
    if kind == 1:
        # Noise at quality 90 codes to about 0.9 bytes a pixel.
        side = max(8, int(math.sqrt(max(target - 65536, 1024) / 0.9)))
        out = io.BytesIO()
        noise(side, side, "RGB").save(out, "JPEG", quality=90, dpi=(96, 96), progressive=(i % 2 == 0),
                                      exif=exif_block(32 * 1024), icc_profile=os.urandom(32 * 1024))
        return "jpg", out.getvalue()
    # LZW codes noise to about 1.4 bytes a pixel.
    side = max(8, int(math.sqrt(target / 1.4)))
    out = io.BytesIO()
    noise(side, side, "P").save(out, "GIF")
    return "gif", out.getvalue()


def make(folder):
    os.makedirs(folder, exist_ok=True)
    for i in range(DISTINCT):
        ext, data = picture(i)
        with open(os.path.join(folder, "%03d.%s" % (i, ext)), "wb") as f:
            f.write(data)


def timed(folder, count, rounds):
    blobs = [open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))]
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        for k in range(count):
            im = Image.open(io.BytesIO(blobs[k % len(blobs)]))
            im.size
            im.info
        times.append(time.perf_counter() - start)
    print(statistics.median(times))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        timed(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
