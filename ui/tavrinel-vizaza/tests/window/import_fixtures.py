#!/usr/bin/python3
"""One small table of Russian texts and numbers as CSV files in the
encodings the import dialog offers, written by python's own codecs.

usage: import_fixtures.py FOLDER

Writes one file an encoding into FOLDER and prints their names.
"""
import os
import sys

# Texts with letters each codepage places differently (ё, Ъ, Ц), a quoted
# separator, a code with a leading zero and plain integers.
TABLE = [
    ["Город", "Население", "Код"],
    ["Москва", "13010112", "077"],
    ["Санкт-Петербург", "5601911", "078"],
    ["Ёлкино; Подъезд", "", "001"],
    ["Цна", "950", "500"],
]

# File stem, python codec, the dialog's accessible name of the encoding, and
# whether a byte-order mark leads the file.
ENCODINGS = [
    ("города-utf8", "utf-8", "UTF-8", False),
    ("города-utf16", "utf-16-le", "UTF-16 LE", True),
    ("города-1251", "cp1251", "Кириллица (Windows-1251)", False),
    ("города-koi8", "koi8_r", "Кириллица (KOI8-R)", False),
]


def text():
    lines = []
    for row in TABLE:
        lines.append(";".join('"%s"' % c if ";" in c else c for c in row))
    return "\r\n".join(lines) + "\r\n"


def write(folder):
    names = []
    for stem, codec, _, bom in ENCODINGS:
        data = text().encode(codec)
        if bom:
            data = "\ufeff".encode(codec) + data
        name = stem + ".csv"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        names.append(name)
    return names


if __name__ == "__main__":
    print("\n".join(write(sys.argv[1])))
