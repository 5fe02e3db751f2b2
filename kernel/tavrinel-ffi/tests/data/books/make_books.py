#!/usr/bin/python3
"""Writes the small workbooks of the release rows once, as users get them:
three sheets, formulas (some over other sheets), styles, a defined name and a
table; one written by openpyxl, one saved by LibreOffice from it. The rows
find a book by a word in one of its cells, and check the totals computed.

usage: make_books.py [FOLDER]    this script's folder by default

The large book (200,000 formula cells) is made by the rows themselves:
  python3 -c 'import make_books; make_books.large("big.xlsx")'
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The word a book is found by, and what its "Итоги" sheet computes.
WORDS = {"openpyxl.xlsx": "ocelotbalance", "libreoffice.xlsx": "wombatfiscal"}
TOTAL, NET = 8250, 6600  # =SUM(Продажи!C2:C11) and that less the costs at the rate


def book(path, word):
    import openpyxl
    from openpyxl.styles import Font, PatternFill
    from openpyxl.workbook.defined_name import DefinedName
    from openpyxl.worksheet.table import Table, TableStyleInfo
    made = openpyxl.Workbook()
    sales = made.active
    sales.title = "Продажи"
    sales.append(["Месяц", "Штук", "Сумма"])
    for n in range(1, 11):
        sales.append(["Месяц %d" % n, n * 5, "=B%d*30" % (n + 1)])
    sales["A12"] = word
    for cell in sales[1]:
        cell.font = Font(bold=True, color="FFFFFF")
        cell.fill = PatternFill("solid", fgColor="2F5597")
    for row in sales.iter_rows(min_row=2, max_row=11, min_col=3, max_col=3):
        row[0].number_format = "#,##0.00"
    table = Table(displayName="SalesTable", ref="A1:C11")
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
    sales.add_table(table)
    costs = made.create_sheet("Расходы")
    costs.append(["Статья", "Сумма"])
    costs.append(["Аренда", 1000])
    costs.append(["Связь", 650])
    costs["B4"] = "=SUM(B2:B3)"
    costs["B4"].font = Font(italic=True)
    total = made.create_sheet("Итоги")
    total["A1"], total["B1"] = "Ставка", 1
    made.defined_names.append(DefinedName("Ставка", attr_text="'Итоги'!$B$1"))
    total["A2"], total["B2"] = "Выручка", "=SUM(Продажи!C2:C11)"
    total["A3"], total["B3"] = "Чистыми", "=B2-Расходы!B4*Ставка"
    total["B2"].number_format = total["B3"].number_format = "0"
    total["A2"].font = total["A3"].font = Font(bold=True)
    # On the first sheet too, which a PDF export prints.
    sales["E1"], sales["E2"], sales["E3"] = "Итоги", "=Итоги!B2", "=Итоги!B3"
    made.save(path)


def large(path, rows=50_000):
    """200,000 formula cells: four a row, each over the row's inputs or the row above."""
    import openpyxl
    made = openpyxl.Workbook(write_only=True)
    sheet = made.create_sheet("Расчёт")
    sheet.append(["Вход", "Вдвое", "Сумма", "Накопленно", "Доля", "Итог"])
    for r in range(2, rows + 2):
        sheet.append([r, "=A%d*2" % r, "=A%d+B%d" % (r, r), "=C%d+D%d" % (r, r - 1) if r > 2 else "=C2",
                      "=C%d/A%d" % (r, r), "lemurcompute" if r == 2 else None])
    made.save(path)


def saved_by_libreoffice(path, word):
    with tempfile.TemporaryDirectory(prefix="tavrinel-books-") as work:
        source = os.path.join(work, "source.xlsx")
        book(source, word)
        out = os.path.join(work, "out")
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "xlsx:Calc MS Excel 2007 XML", "--outdir", out, source], check=True, capture_output=True,
                       timeout=120)
        shutil.copyfile(os.path.join(out, "source.xlsx"), path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    book(os.path.join(folder, "openpyxl.xlsx"), WORDS["openpyxl.xlsx"])
    saved_by_libreoffice(os.path.join(folder, "libreoffice.xlsx"), WORDS["libreoffice.xlsx"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
