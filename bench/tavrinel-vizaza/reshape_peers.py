#!/usr/bin/python3
"""The peers' side of bench-vizaza-reshape: LibreOffice Calc's text import of
the same 100,000 rows with ";" as the separator and python3's str.split over
them; python3's transcription of the clean-up rules over the same 200,000
texts; Calc's setDataArray of the 100,000 filled values; openpyxl reading two
workbooks of 1,000,000 cells and comparing their input texts. Medians of
several rounds."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402

FIRST = ["Анна", "Борис", "Вера", "Глеб", "Дарья", "Егор", "Жанна", "Илья"]
LAST = ["Петрова", "Смирнов", "Иванова", "Кузнецов", "Попова", "Соколов", "Лебедева", "Козлов"]


def mix(i, col, seed):
    return ((i * 2654435761 + col * 40503 + seed) % 2**32) % 1000003


def fields(i, seed):
    x = mix(i, 0, seed)
    return f"{FIRST[x % 8]};{x % 10000};{LAST[x % 7]};код-{x % 977};{x % 31 + 1}.10.2026"


def untidy(i, seed):
    x = mix(i, 1, seed)
    k = x % 4
    if k == 0:
        return f"  {FIRST[x % 8]}\u00A0 {LAST[x % 8]} "
    if k == 1:
        return f"{x % 100} {100 + x % 900},50"
    if k == 2:
        return f"2026-10-{10 + x % 19}"
    return f"{LAST[x % 8]}\t{x % 977}"


SPACES = re.compile("[ \u00A0]+")
NUMBER = re.compile(r"^(\d{1,3}(?: \d{3})*|\d+)(?:,(\d+))?$")
ISO = re.compile(r"^(\d{4})-(\d{2})-(\d{2})$")


def clean(text):
    """The four rules' effect on these texts: non-printing characters out,
    spaces joined and trimmed, numbers and ISO dates read."""
    t = "".join(c for c in text if c >= " " or c == "\u00A0")
    t = SPACES.sub(" ", t).strip()
    m = NUMBER.match(t)
    if m:
        return float(m.group(1).replace(" ", "") + "." + (m.group(2) or "0"))
    m = ISO.match(t)
    if m:
        return f"{m.group(3)}.{m.group(2)}.{m.group(1)}"
    return t if t != text else None


def main():
    seed, rounds = int(sys.argv[1]), int(sys.argv[2])
    work = tempfile.mkdtemp()
    texts = [fields(r, seed) for r in range(100000)]
    floor = median_of(rounds, lambda: [t.split(";") for t in texts])
    print("python3 str.split of the same 100000 rows: %.1f ms" % (floor * 1e3))
    untidy_texts = [untidy(r, seed) for r in range(200000)]
    s = median_of(rounds, lambda: sum(clean(t) is not None for t in untidy_texts))
    print("python3 clean-up rules over the same 200000 texts: %.1f ms" % (s * 1e3))

    office, desktop = connect(os.path.join(work, "profile"), "vizaza_reshape_bench")
    try:
        path = os.path.join(work, "fields.csv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(texts) + "\n")
        url = uno.systemPathToFileUrl(path)
        # Separator 59 (";"), quote 34, UTF-8 (76), from line 1.
        options = (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", "59,34,76,1"),
                   prop("Hidden", True))
        docs = []

        def load():
            docs.append(desktop.loadComponentFromURL(url, "_blank", 0, options))

        def close():
            docs.pop().close(True)

        s = median_of(rounds, load, close)
        print("Calc text import of the same 100000 rows with ';': %.1f ms" % (s * 1e3))

        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        values = tuple((f"{LAST[(mix(r, 2, seed) // 8) % 8]} {FIRST[mix(r, 2, seed) % 8][0]}.",) for r in range(3, 100000))
        rng = sheet.getCellRangeByPosition(1, 3, 1, 99999)
        s = median_of(rounds, lambda: rng.setDataArray(values), lambda: rng.clearContents(1023))
        print("Calc setDataArray of the same %d filled values: %.1f ms" % (len(values), s * 1e3))
        doc.close(True)
    finally:
        office.terminate()

    from openpyxl import Workbook, load_workbook
    names = []
    for side in range(2):
        wb = Workbook(write_only=True)
        ws = wb.create_sheet("Лист1")
        for r in range(1000):
            row = []
            for c in range(1000):
                t = str(mix(r, c, seed) % 10000)
                row.append(t + "1" if side and (r * 1000 + c) % 997 == 0 else t)
            ws.append(row)
        names.append(os.path.join(work, f"side{side}.xlsx"))
        wb.save(names[-1])

    def compare():
        a, b = (load_workbook(n, read_only=True) for n in names)
        n = 0
        for ra, rb in zip(a["Лист1"].iter_rows(values_only=True), b["Лист1"].iter_rows(values_only=True)):
            n += sum(x != y for x, y in zip(ra, rb))
        return n

    s = median_of(max(1, rounds // 2), compare)
    print("openpyxl reading two workbooks of 1000000 cells and comparing: %.1f ms" % (s * 1e3))


main()
