#!/usr/bin/python3
"""Small Windows metafiles and a PICT written byte by byte, and the metafile
fuzz target's seeds from them:

    metafiles.py            # writes fuzz/corpus/metafile/

The functions are also used by the writer's picture fixture.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def dib(width, height, rgb_rows):
    """A 24-bit bottom-up DIB: header and pixels; rows top to bottom of (r, g, b)."""
    stride = (width * 3 + 3) // 4 * 4
    bits = b""
    for row in reversed(rgb_rows):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        bits += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    return header, bits


def checker(width, height, a, b, cell=4):
    return [[a if (x // cell + y // cell) % 2 == 0 else b for x in range(width)] for y in range(height)]


def wmf(records, inch=1440, box=(0, 0, 1440, 1440)):
    """A placeable WMF of (function, parameter bytes) records."""
    body = b""
    for function, params in records:
        if len(params) % 2:
            params += b"\0"
        body += struct.pack("<IH", 3 + len(params) // 2, function) + params
    body += struct.pack("<IH", 3, 0)
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, *box, inch, 0)
    words = struct.unpack("<10H", head)
    check = 0
    for w in words:
        check ^= w
    placeable = head + struct.pack("<H", check)
    meta = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, 64, 0)
    return placeable + meta + body


def wmf_stretch_dib(width, height, rows):
    header, bits = dib(width, height, rows)
    params = struct.pack("<IH8h", 0x00CC0020, 0, height, width, 0, 0, 1440, 1440, 0, 0) + header + bits
    return wmf([(0x0F43, params)])


def wmf_vector():
    return wmf([(0x0214, struct.pack("<hh", 0, 0)), (0x0213, struct.pack("<hh", 1440, 1440))])


def emf(records, frame=(0, 0, 2540, 2540)):
    """An EMF of (type, body bytes) records after its header."""
    body = b""
    for kind, data in records:
        data += b"\0" * (-len(data) % 4)
        body += struct.pack("<II", kind, 8 + len(data)) + data
    body += struct.pack("<IIIII", 14, 20, 0, 0, 20)
    count = len(records) + 2
    header = struct.pack("<II4i4iIIIIHHIIIii ii".replace(" ", ""), 1, 88, 0, 0, 100, 100, *frame,
                         0x464D4520, 0x10000, 88 + len(body), count, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    return header + body


def emf_stretch_dibits(width, height, rows):
    header, bits = dib(width, height, rows)
    fixed = struct.pack("<4i6i4I4I", 0, 0, width, height, 0, 0, 0, 0, width, height,
                        80, len(header), 80 + len(header), len(bits), 0, 0x00CC0020, width, height)
    return emf([(81, fixed + header + bits)])


def emf_vector():
    return emf([(27, struct.pack("<ii", 0, 0)), (54, struct.pack("<ii", 100, 100))])


def pict_vector(width=96, height=64):
    """A version 2 PICT file (512-byte file header) with a frame and no bitmap."""
    frame = struct.pack(">hhhh", 0, 0, height, width)
    picture = struct.pack(">H", 0) + frame + bytes.fromhex("0011 02ff 0c00 fffe 0000 0048 0000 0048 0000".replace(" ", ""))
    picture += frame + b"\0\0\0\0" + bytes.fromhex("0031") + frame + bytes.fromhex("00ff")
    return b"\0" * 512 + picture


def seeds():
    red, white, blue = (255, 0, 0), (255, 255, 255), (0, 0, 255)
    return {
        "wmf-stretchdib.wmf": wmf_stretch_dib(8, 8, checker(8, 8, red, white)),
        "wmf-vector.wmf": wmf_vector(),
        "emf-stretchdibits.emf": emf_stretch_dibits(8, 6, checker(8, 6, blue, white)),
        "emf-vector.emf": emf_vector(),
        "pict.pct": pict_vector(),
    }


if __name__ == "__main__":
    out = HERE / "corpus" / "metafile"
    out.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (out / name).write_bytes(data)
        (HERE / "corpus" / "image-info" / name).write_bytes(data)
        (HERE / "corpus" / "image-decode-reduced" / name).write_bytes(bytes([2]) + data)
