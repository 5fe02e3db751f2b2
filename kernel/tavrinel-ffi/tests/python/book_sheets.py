#!/usr/bin/python3
"""Sheets added, renamed, moved, hidden and deleted through the workbook
interface: openpyxl reads the saved names, order, visibility and formula texts;
with --office, LibreOffice's CSV of every saved sheet gives the same values.
Usage: book_sheets.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder> [--office]"""
import csv
import os
import subprocess
import sys
import tempfile

import openpyxl

from cffi_header import Checks, load


def office_values(path, values, check):
    """Each sheet as LibreOffice's CSV export shows it, against openpyxl's cached values."""
    with tempfile.TemporaryDirectory() as scratch:
        filt = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
        subprocess.run(["soffice", f"-env:UserInstallation=file://{scratch}/profile", "--headless",
                        "--convert-to", filt, "--outdir", scratch, path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=False,
                       env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"})
        stem = os.path.splitext(os.path.basename(path))[0]
        for ws in values.worksheets:
            name = os.path.join(scratch, f"{stem}-{ws.title}.csv")
            if not os.path.exists(name):
                check(False, f"no CSV for {ws.title}")
                continue
            with open(name, newline="", encoding="utf-8") as f:
                rows = list(csv.reader(f))
            for row in ws.iter_rows():
                for cell in row:
                    if cell.value is None:
                        continue
                    shown = rows[cell.row - 1][cell.column - 1] if cell.row <= len(rows) and \
                        cell.column <= len(rows[cell.row - 1]) else None
                    want = str(cell.value)
                    if isinstance(cell.value, float) and cell.value.is_integer():
                        want = str(int(cell.value))
                    check(shown == want, f"{ws.title}!{cell.coordinate}: office {shown!r}, file {want!r}")


def main():
    library, header, compiler, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    book = checks.new_book(b"ru")
    for name in (ffi.NULL, "Данные".encode(), b"Gone", b"Last"):
        check(lib.tavrinel_book_add_sheet(book, name, ffi.NULL) == 0, error())
    # Лист1, Лист2, Данные, Gone, Last
    check(lib.tavrinel_book_set_input(book, 2, 0, 0, b"5") == 0, error())
    check(lib.tavrinel_book_set_input(book, 0, 0, 0, "=Данные!A1*2".encode()) == 0, error())
    check(lib.tavrinel_book_set_input(book, 1, 0, 0, b"=Gone!A1") == 0, error())
    check(lib.tavrinel_book_rename_sheet(book, 2, "Итоги года".encode()) == 0, error())
    check(lib.tavrinel_book_delete_sheet(book, 3) == 0, error())
    check(lib.tavrinel_book_move_sheet(book, 3, 0) == 0, error())
    check(lib.tavrinel_book_set_sheet_hidden(book, 2, 1) == 0, error())
    path = os.path.join(folder, "sheets.xlsx")
    check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, error())
    lib.tavrinel_book_free(book)

    wb = openpyxl.load_workbook(path)
    got = [ws.title for ws in wb.worksheets]
    check(got == ["Last", "Лист1", "Лист2", "Итоги года"], f"order {got}")
    states = [ws.sheet_state for ws in wb.worksheets]
    check(states == ["visible", "visible", "hidden", "visible"], f"states {states}")
    check(wb["Лист1"]["A1"].value == "='Итоги года'!A1*2", f"renamed formula {wb['Лист1']['A1'].value!r}")
    check("#REF!" in str(wb["Лист2"]["A1"].value),
          f"deleted sheet's formula {wb['Лист2']['A1'].value!r}")
    values = openpyxl.load_workbook(path, data_only=True)
    check(values["Лист1"]["A1"].value == 10, f"value {values['Лист1']['A1'].value!r}")
    if "--office" in sys.argv[5:]:
        office_values(path, values, check)
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
