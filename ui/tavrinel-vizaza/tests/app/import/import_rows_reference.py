# Rows of text files by python's csv module. Input: records
# "CODEC POINT SEPLEN N\n", the separator's SEPLEN bytes, then N bytes of the
# file. Output, one line a record: rows joined by "|", fields by ",", each in
# hex. The one difference from csv.reader: an empty line is one empty field.
# With POINT 1 a plain decimal with a point is trimmed and gets a comma.
import csv
import io
import sys


def point_decimal(field):
    rest = field.strip().lstrip("-")
    if not rest or rest[0] == "." or rest[-1] == "." or rest.count(".") != 1:
        return False
    return all(c in "0123456789." for c in rest)


data = open(sys.argv[1], "rb").read()
pos = 0
out = []
while pos < len(data):
    nl = data.index(b"\n", pos)
    codec, point, seplen, n = data[pos:nl].decode().split()
    seplen, n = int(seplen), int(n)
    sep = data[nl + 1 : nl + 1 + seplen].decode("utf-8")
    body = data[nl + 1 + seplen : nl + 1 + seplen + n]
    pos = nl + 1 + seplen + n
    text = body.decode(codec)
    if text.startswith("\ufeff"):
        text = text[1:]
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=sep, quotechar='"'))
    rows = [row if row else [""] for row in rows]
    if point == "1":
        rows = [[f.strip().replace(".", ",") if point_decimal(f) else f for f in row] for row in rows]
    out.append("|".join(",".join(f.encode().hex() for f in row) for row in rows))
print("\n".join(out))
