#!/usr/bin/python3
"""Pictures for the natural-size comparison, made with Pillow, and what the
two peers say of each.

pictures.py DIR writes the pictures into DIR and, in one `identify` call for
the whole set, DIR/peers.tsv: one line per picture with its name, Pillow's
size and `.info` ('dpi', 'jfif_unit', 'jfif_density'; '-' when absent) and
ImageMagick's '%w %h %x %y %U'.
"""
import io
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

try:
    from PIL import ImageCms
    ICC = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
except Exception:  # no littlecms: any bytes make an APP2 segment all the same
    ICC = b"\0" * 3000


def picture(w, h, mode="RGB"):
    im = Image.new(mode, (w, h))
    # Some texture, so that the coded data is not trivially short.
    px = im.load()
    for y in range(0, h, max(1, h // 16)):
        for x in range(0, w, max(1, w // 16)):
            px[x, y] = (x * 7 % 256, y * 5 % 256, 90) if mode == "RGB" else (x + y) % 2
    return im


def encoded(im, fmt, **kw):
    out = io.BytesIO()
    im.save(out, fmt, **kw)
    return out.getvalue()


def chunks(png):
    pos, out = 8, []
    while pos + 8 <= len(png):
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        out.append((png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return out


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_with_phys(im, x, y, unit, after_idat=False):
    """A PNG with one pHYs chunk, before the first IDAT or right after it."""
    parts = [c for c in chunks(encoded(im, "PNG")) if c[0] != b"pHYs"]
    phys = (b"pHYs", struct.pack(">IIB", x, y, unit))
    at = next(i for i, c in enumerate(parts) if c[0] == b"IDAT") + (1 if after_idat else 0)
    parts.insert(at, phys)
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunk(k, d) for k, d in parts)


def jfif(data, unit, dx, dy):
    """The JPEG with its JFIF segment's units and densities set."""
    at = data.index(b"JFIF\0")
    b = bytearray(data)
    b[at + 7] = unit
    b[at + 8:at + 12] = struct.pack(">HH", dx, dy)
    return bytes(b)


def exif_resolution(dpi):
    exif = Image.Exif()
    exif[0x011A] = dpi  # XResolution
    exif[0x011B] = dpi  # YResolution
    exif[0x0128] = 2    # inches
    return exif.tobytes()


def cases():
    small = picture(100, 50)
    yield "png-plain.png", encoded(small, "PNG")
    yield "png-phys-3780.png", png_with_phys(small, 3780, 3780, 1)
    yield "png-phys-11811x2835.png", png_with_phys(picture(720, 360), 11811, 2835, 1)
    yield "png-phys-unit0.png", png_with_phys(small, 3, 2, 0)
    yield "png-phys-after-idat.png", png_with_phys(small, 11811, 11811, 1, after_idat=True)
    yield "png-8192.png", encoded(Image.new("1", (8192, 8192)), "PNG")
    yield "png-8193.png", encoded(Image.new("1", (8193, 8193)), "PNG")
    frame = picture(720, 360)
    for progressive in (False, True):
        kind = "progressive" if progressive else "baseline"
        base = encoded(frame, "JPEG", dpi=(72, 72), progressive=progressive, quality=60)
        for unit in (0, 1, 2):
            for density in (72, 96, 300):
                yield f"jpeg-{kind}-unit{unit}-{density}.jpg", jfif(base, unit, density, density)
        with_segments = encoded(frame, "JPEG", dpi=(300, 300), progressive=progressive, quality=60,
                                exif=exif_resolution(150), icc_profile=ICC)
        yield f"jpeg-{kind}-exif-icc-300.jpg", with_segments
        yield f"jpeg-{kind}-exif-icc-unit0.jpg", jfif(with_segments, 0, 1, 1)
    yield "jpeg-exif-only-dpi.jpg", jfif(encoded(frame, "JPEG", exif=exif_resolution(200)), 0, 1, 1)
    yield "jpeg-gray-odd.jpg", encoded(picture(33, 17, "L"), "JPEG", dpi=(96, 96))
    gif = encoded(picture(64, 40), "GIF")
    yield "gif87a.gif", b"GIF87a" + gif[6:]
    yield "gif89a.gif", b"GIF89a" + gif[6:]


def pillow_view(data):
    im = Image.open(io.BytesIO(data))
    dpi = im.info.get("dpi")
    unit = im.info.get("jfif_unit")
    density = im.info.get("jfif_density")
    fields = [str(im.size[0]), str(im.size[1])]
    fields += [repr(float(dpi[0])), repr(float(dpi[1]))] if dpi else ["-", "-"]
    fields += [str(unit) if unit is not None else "-"]
    fields += [str(density[0]), str(density[1])] if density else ["-", "-"]
    return fields


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = {}
    for name, data in cases():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        rows[name] = pillow_view(data)
    names = sorted(rows)
    # One call for the set, headers only (-ping: decoding 8,193² pixels passes
    # the policy limits); it warns (and exits 1) on the out-of-place pHYs.
    magick = subprocess.run(["identify", "-ping", "-format", "%f|%w|%h|%x|%y|%U\\n"] + [os.path.join(out, n) for n in names],
                            capture_output=True, text=True).stdout
    seen = {}
    for line in magick.splitlines():
        f = line.split("|")
        seen[f[0]] = f[1:]
    with open(os.path.join(out, "peers.tsv"), "w") as f:
        for n in names:
            f.write("\t".join([n] + rows[n] + seen[n]) + "\n")


if __name__ == "__main__":
    main()
