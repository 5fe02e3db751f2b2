#!/usr/bin/python3
"""The small navigation and input dialogs in the real window, as a person
uses them: Ctrl+G and a typed reference, the formula bar's "fx" button and
the function wizard by xdotool, Ctrl+S, and the saved file read by openpyxl.

usage: dialog_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "не трогать"
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return ws["A1"].value, ws["C5"].value


def rows(server):
    folder = w.home()
    book(folder + "/f.xlsx")
    s.read = lambda path: read(path)
    # Go To moves to C5; the wizard's Enter inserts the first function of
    # the catalogue, whose call is finished by typing.
    done, missing, (a1, c5) = s.walk(server, folder, "f.xlsx", [
        ("keys", "ctrl+g"), ("keys", "C 5 Return"), ("click", "Вставить функцию"), ("keys", "Return"),
        ("keys", "minus 4 parenright Return")])
    w.check("Ctrl+G C5, then fx and Enter: the wizard's function saved in C5 (openpyxl)",
            done and not missing and a1 == "не трогать" and isinstance(c5, str)
            and re.fullmatch(r"=[^()]+\(-4\)", c5), (done, missing, a1, c5))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = w.Server()
    try:
        rows(server)
    finally:
        server.end()
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
