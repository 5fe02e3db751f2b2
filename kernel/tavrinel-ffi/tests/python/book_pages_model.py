#!/usr/bin/python3
"""Pages of print jobs against a model of the pagination rules written here:
prefix sums of row heights and column widths, bands with repeated titles and
manual breaks, the paper table, margins and the stored scale.
Usage: book_pages_model.py <libtavrinel.so> <tavrinel.h> <C compiler>"""
import sys

from cffi_header import load

PAPER = {0: None, 1: (612, 792), 9: (595.2755905511812, 841.8897637795276), 5: (612, 1008), 8: (841.8897637795276, 1190.5511811023623)}
SLACK = 0.000001


def col_points(chars):
    px = round(12 * chars) if chars < 1 else int(7 * chars + 5 + 0.5)
    return max(px, 0) * 0.75


def bands(first, last, axis_first, positions, available, breaks, titles):
    out = []
    a = first
    while a <= last:
        o, rep, t = 0.0, False, (0, 0)
        if titles and a > titles[0]:
            t_end = min(a - 1, titles[1])
            rep, t = True, (titles[0], t_end)
            o = positions[t_end - axis_first + 1] - positions[titles[0] - axis_first]
        if o > 0 and o >= available - SLACK:
            return None
        later = [v for v in sorted(breaks) if a < v <= last]
        stop = later[0] if later else last + 1
        start = positions[a - axis_first]
        count = 0
        for i in range(a, stop):
            if positions[i - axis_first + 1] - start <= available - o + SLACK:
                count += 1
            else:
                break
        count = max(count, 1)
        end = min(stop - 1, a + count - 1)
        out.append((a, end, rep, t))
        a = end + 1
    return out


def model(case, russian):
    rows, cols = case["rows"], case["cols"]
    paper = PAPER.get(case.get("paper", 0))
    if paper is None:
        paper = (595.2755905511812, 841.8897637795276) if russian else (612, 792)
    w, h = paper
    if case.get("landscape"):
        w, h = h, w
    pw, ph = max(w - 72 * 1.4, 36), max(h - 72 * 1.5, 36)
    scale = 1.0
    if case.get("scale"):
        scale = min(max(case["scale"], 10), 400) / 100
    titles = case.get("titles")
    row_first = min(0, titles[0]) if titles else 0
    heights = [case.get("heights", {}).get(r, 15.0) for r in range(row_first, max(rows - 1, titles[1] if titles else 0) + 1)]
    widths = [col_points(case.get("widths", {}).get(c, 8.43)) for c in range(cols)]
    rpos, cpos = [0.0], [0.0]
    for x in heights:
        rpos.append(rpos[-1] + x)
    for x in widths:
        cpos.append(cpos[-1] + x)
    cb = bands(0, cols - 1, 0, cpos, pw / scale, case.get("col_breaks", []), None)
    rb = bands(0, rows - 1, row_first, rpos, ph / scale, case.get("row_breaks", []), titles)
    pages = []
    for c in cb:
        for r in rb:
            pages.append({"row_first": r[0], "row_last": r[1], "col_first": c[0], "col_last": c[1],
                          "repeat_rows": int(r[2]), "title_row_first": r[3][0], "title_row_last": r[3][1],
                          "page_width": w, "page_height": h, "scale": scale})
    return pages


CASES = [
    {"rows": 1, "cols": 1},
    {"rows": 200, "cols": 3},
    {"rows": 200, "cols": 30, "paper": 9},
    {"rows": 130, "cols": 12, "landscape": True, "paper": 8},
    {"rows": 90, "cols": 5, "heights": {3: 409, 40: 200, 41: 300}},
    {"rows": 60, "cols": 40, "widths": {2: 60, 7: 0.5, 9: 255}, "paper": 5},
    {"rows": 150, "cols": 4, "row_breaks": [1, 10, 10, 33, 149, 500], "col_breaks": [2]},
    {"rows": 300, "cols": 2, "titles": (0, 1)},
    {"rows": 300, "cols": 2, "titles": (0, 3), "row_breaks": [2]},
    {"rows": 120, "cols": 20, "scale": 55},
    {"rows": 40, "cols": 3, "scale": 400},
    {"rows": 40, "cols": 3, "scale": 10},
]


def main():
    library, header, compiler = sys.argv[1:4]
    ffi, lib = load(library, header, compiler)
    faults = []

    def error():
        return ffi.string(lib.tavrinel_last_error()).decode()

    for locale in (b"ru", b"en"):
        for n, case in enumerate(CASES):
            out = ffi.new("TavrinelBook**")
            assert lib.tavrinel_book_new(locale, out) == 0
            book = out[0]
            lib.tavrinel_book_set_input(book, 0, 0, 0, b"a")
            lib.tavrinel_book_set_input(book, 0, case["rows"] - 1, case["cols"] - 1, b"z")
            for r, v in case.get("heights", {}).items():
                lib.tavrinel_book_set_row_height(book, 0, r, r, v)
            for c, v in case.get("widths", {}).items():
                lib.tavrinel_book_set_col_width(book, 0, c, c, v)
            s = ffi.new("TavrinelPageSetup*")
            lib.tavrinel_book_page_setup(book, 0, s)
            s.paper_size = case.get("paper", 0)
            s.landscape = 1 if case.get("landscape") else 0
            s.scale = case.get("scale", 0)
            if lib.tavrinel_book_set_page_setup(book, 0, s) != 0:
                faults.append(f"case {n}: setup {error()}")
                continue
            for rows, key in ((1, "row_breaks"), (0, "col_breaks")):
                valid = [v for v in case.get(key, []) if 1 <= v < (1048576 if rows else 16384)]
                arr = ffi.new("uint32_t[]", valid or [0])
                lib.tavrinel_book_set_page_breaks(book, 0, rows, arr, len(valid))
            if case.get("titles"):
                t = case["titles"]
                lib.tavrinel_book_set_print_ranges(book, 0, b"", f"${t[0] + 1}:${t[1] + 1}".encode())
            job = ffi.new("TavrinelPrintJob**")
            if lib.tavrinel_book_print_job_new(book, 0, ffi.NULL, 0, job) != 0:
                faults.append(f"case {n}: job {error()}")
                lib.tavrinel_book_free(book)
                continue
            count = ffi.new("uint32_t*")
            lib.tavrinel_print_job_pages(job[0], ffi.NULL, 0, count)
            pages = ffi.new("TavrinelPrintPage[]", count[0])
            lib.tavrinel_print_job_pages(job[0], pages, count[0], count)
            want = model(case, locale == b"ru")
            got = []
            for i in range(count[0]):
                p = pages[i]
                got.append({"row_first": p.row_first, "row_last": p.row_last, "col_first": p.col_first,
                            "col_last": p.col_last, "repeat_rows": p.repeat_rows,
                            "title_row_first": p.title_row_first, "title_row_last": p.title_row_last,
                            "page_width": p.page_width, "page_height": p.page_height, "scale": p.scale})
            if got != want:
                faults.append(f"{locale.decode()} case {n}: {len(got)} pages, model {len(want)}; "
                              f"first difference {next(((g, w) for g, w in zip(got, want) if g != w), None)}")
            lib.tavrinel_print_job_free(job[0])
            lib.tavrinel_book_free(book)

    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
