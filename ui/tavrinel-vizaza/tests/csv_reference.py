# Reads texts back with python's csv module. Input: records "csv N\n" or
# "tsv N\n" followed by N bytes. Output, one line a record: rows joined by
# "|", cells by ",", each cell in hex.
import csv
import io
import sys

data = open(sys.argv[1], "rb").read()
pos = 0
out = []
while pos < len(data):
    nl = data.index(b"\n", pos)
    kind, n = data[pos:nl].decode().split()
    n = int(n)
    text = data[nl + 1 : nl + 1 + n].decode("utf-8")
    pos = nl + 1 + n
    delim = ";" if kind == "csv" else "\t"
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delim))
    out.append("|".join(",".join(c.encode().hex() for c in row) for row in rows))
print("\n".join(out))
