#!/usr/bin/python3
"""Two readings of tab-separated clipboard text beside ours. Reads lines
"KIND TAB hex(text) TAB hex(cells)", the cells being rows joined by U+001E
and the cells of a row by U+001F:

- P: the text parsed by a model of the paste rules written from their
  description (quotes open only at a cell's start, "" inside, CR dropped
  outside quotes, a final cell and row when anything is left);
- C: the text read by python's csv module with a tab delimiter (what another
  program reading our copy would see).

Prints one line per text whose cells differ from ours, then "compared N"."""
import csv
import io
import sys


def model(text):
    rows, row, cell = [], [], []
    quoted = started = False
    i = 0
    while i < len(text):
        ch = text[i]
        if quoted:
            if ch == '"':
                if i + 1 < len(text) and text[i + 1] == '"':
                    cell.append('"')
                    i += 1
                else:
                    quoted = False
            else:
                cell.append(ch)
        elif ch == "\t":
            row.append("".join(cell))
            cell, started = [], False
        elif ch == "\n":
            row.append("".join(cell))
            rows.append(row)
            row, cell, started = [], [], False
        elif ch == "\r":
            pass
        elif ch == '"' and not started:
            quoted = started = True
        else:
            cell.append(ch)
            started = True
        i += 1
    if row or started or cell:
        row.append("".join(cell))
        rows.append(row)
    return rows


def serial(rows):
    return "\x1e".join("\x1f".join(r) for r in rows)


def main():
    n = 0
    with open(sys.argv[1], "rb") as f:
        for line in f.read().decode("utf-8").split("\n"):
            if not line:
                continue
            kind, text, ours = line.split("\t")
            text = bytes.fromhex(text).decode("utf-8")
            ours = bytes.fromhex(ours).decode("utf-8")
            if kind == "P":
                theirs = serial(model(text))
            else:
                theirs = serial(list(csv.reader(io.StringIO(text, newline=""), delimiter="\t")))
            if theirs != ours:
                print("%s %r: ours %r, theirs %r" % (kind, text, ours, theirs))
            n += 1
    print("compared %d" % n)


main()
