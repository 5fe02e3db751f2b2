#!/usr/bin/python3
"""Flash fill in the real window, as a person uses it: the name box clicked at
the rectangle --ax-dump lists, Ctrl+E, Ctrl+S, and the saved column read by
openpyxl beside a python3 reading of the rule the one example shows.

usage: reshape_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

NAMES = ["Анна Петрова", "Борис Смирнов", "Вера Иванова", "Глеб Кузнецов", "Дарья Попова", "Егор Соколов"]


def book(path):
    """A1:A6 names, B1 the example: the surname."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for n in NAMES:
        ws.append([n])
    ws["B1"] = NAMES[0].split()[1]
    wb.save(path)


def column_b(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws.cell(row=r, column=2).value for r in range(1, len(NAMES) + 1)]


def rows(server):
    folder = w.home()
    book(folder + "/f.xlsx")
    done, missing, column = s.walk(server, folder, "f.xlsx", [
        ("click", "Поле имени"), ("keys", "B 2 Return"), ("keys", "ctrl+e")], column_b)
    expected = [n.split()[1] for n in NAMES]
    w.check("Ctrl+E fills the column by the example (openpyxl reads each surname)",
            done and not missing and column == expected, (done, missing, column))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
