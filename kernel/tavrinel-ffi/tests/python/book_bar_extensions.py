#!/usr/bin/python3
"""A workbook's data bars with their extension (make_saved_books.py's
styled.xlsx) replaced through the workbook interface as the rules dialog
replaces them: the extension's settings no edit touches stay as the file had
them, the ones edited change in place, a bar left out takes its extension
along. openpyxl reads the saved rules; with --office LibreOffice reads the
edited bar's look.
Usage: book_bar_extensions.py <libtavrinel.so> <tavrinel.h> <C compiler> <source root> <folder> [--office]"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

from cffi_header import Checks, load

X14 = "{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"


def extension_rules(path):
    """Each x14 rule of the first sheet by id: its dataBar's attributes, its
    colours and the sqref of its formatting."""
    with zipfile.ZipFile(path) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode()
    out = {}
    for cf in re.findall(r"<x14:conditionalFormatting\b.*?</x14:conditionalFormatting>", sheet, re.S):
        sqref = re.search(r"<xm:sqref>(.*?)</xm:sqref>", cf).group(1)
        for rule in re.findall(r"<x14:cfRule\b.*?</x14:cfRule>", cf, re.S):
            rid = re.search(r'id="([^"]+)"', rule).group(1)
            bar = re.search(r"<x14:dataBar\b([^>]*)>", rule).group(1)
            attrs = dict(re.findall(r'(\w+)="([^"]*)"', bar))
            colours = dict(re.findall(r'<x14:(\w+Color) rgb="FF([0-9A-F]{6})"/>', rule))
            out[rid] = (sqref, attrs, colours)
    return out


def main():
    library, header, compiler, root, folder = sys.argv[1:6]
    os.makedirs(folder, exist_ok=True)
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error
    styled = os.path.join(root, "kernel/tavrinel-calc-xlsx/tests/data/books/styled.xlsx")
    plain_bar, own_bar = "{00000000-0000-0000-0000-000000000002}", "{00000000-0000-0000-0000-000000000001}"
    before = extension_rules(styled)

    cases = [  # what, edit of the two records (F4:F6's, B4:B7's) or None to leave one out, ids kept
        ("nothing edited", lambda f: None, lambda b: None, [plain_bar, own_bar]),
        ("the negative colour and the bar's colour", lambda f: (f.point_colors.__setitem__(1, 0x00B0F0),
                                                                 f.point_colors.__setitem__(0, 0x112233)),
         lambda b: None, [plain_bar, own_bar]),
        ("the direction, the axis and the range", lambda f: None,
         lambda b: (setattr(b, "param", b.param & ~0x7 | 0x4), b.ranges[0].__setitem__(2, 7)), [plain_bar, own_bar]),
        ("a bar left out", lambda f: None, None, [plain_bar]),
    ]
    saved = {}
    for what, edit_plain, edit_own, kept in cases:
        out = ffi.new("TavrinelBook**")
        check(lib.tavrinel_book_open(styled.encode(), b"en", out) == 0, f"{what}: open {error()}")
        book = out[0]
        records = []
        for i in range(lib.tavrinel_book_cond_count(book, 0)):
            r = ffi.new("TavrinelCondRule*")
            check(lib.tavrinel_book_cond_rule(book, 0, i, r) == 0, f"{what}: rule {i} {error()}")
            records.append(r)
        check(len(records) == 2 and all(r.param >> 8 for r in records), f"{what}: two bars with their extension")
        edit_plain(records[0])
        if edit_own is not None:
            edit_own(records[1])
        chosen = records if edit_own is not None else records[:1]
        array = ffi.new("TavrinelCondRule[]", len(chosen))
        for i, r in enumerate(chosen):
            array[i] = r[0]
        check(lib.tavrinel_book_cond_replace(book, 0, array, len(chosen)) == 0, f"{what}: replace {error()}")
        path = os.path.join(folder, f"bars-{len(saved)}.xlsx")
        check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, f"{what}: save {error()}")
        lib.tavrinel_book_free(book)
        saved[what] = path
        after = extension_rules(path)
        check(sorted(after) == sorted(kept), f"{what}: extension rules {sorted(after)}")
        for rid in kept:
            if rid not in after:
                continue
            (sqref, attrs, colours), (was_sqref, was_attrs, was_colours) = after[rid], before[rid]
            want_sqref, want_attrs, want_colours = was_sqref, dict(was_attrs), dict(was_colours)
            if what.startswith("the negative") and rid == plain_bar:
                want_colours.update(negativeFillColor="00B0F0", fillColor="112233")
            if what.startswith("the direction") and rid == own_bar:
                want_attrs.update(direction="leftToRight", axisPosition="none")
                want_sqref = "B4:B8"
            check((sqref, attrs, colours) == (want_sqref, want_attrs, want_colours),
                  f"{what}: {rid} {(sqref, attrs, colours)} != {(want_sqref, want_attrs, want_colours)}")

    # openpyxl reads the plain rules with their links to the extension.
    for what, path in saved.items():
        wb = openpyxl.load_workbook(path)
        bars = sorted(str(cf.sqref) for cf in wb["Styled"].conditional_formatting for r in cf.rules
                      if r.type == "dataBar")
        want = {"a bar left out": ["F4:F6"], "the direction, the axis and the range": ["B4:B8", "F4:F6"]}
        check(bars == want.get(what, ["B4:B7", "F4:F6"]), f"{what}: openpyxl reads bars over {bars}")

    if "--office" in sys.argv:
        tools_env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        out_dir = os.path.join(folder, "fods")
        profile = tempfile.mkdtemp()
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "fods",
                        "--outdir", out_dir] + list(saved.values()), capture_output=True, timeout=600, env=tools_env)
        for what, path in saved.items():
            fods = os.path.join(out_dir, os.path.basename(path)[:-5] + ".fods")
            check(os.path.exists(fods), f"{what}: LibreOffice did not convert {path}")
            if not os.path.exists(fods):
                continue
            text = open(fods, encoding="utf-8").read()
            bar = re.search(r'target-range-address="Styled.F4:Styled.F6">\s*<calcext:data-bar ([^>]*)>', text)
            check(bar is not None, f"{what}: LibreOffice reads no bar over F4:F6")
            if bar:
                attrs = dict(re.findall(r'calcext:([\w-]+)="([^"]*)"', bar.group(1)))
                negative = "#00b0f0" if what.startswith("the negative") else "#c00000"
                check(attrs.get("gradient") == "false" and attrs.get("negative-color") == negative,
                      f"{what}: LibreOffice reads {attrs}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
