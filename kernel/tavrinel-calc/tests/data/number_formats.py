#!/usr/bin/python3
"""Number format codes as LibreOffice and Gnumeric show them.

Writes one workbook (openpyxl) with each code of CODES applied to each value
of VALUES, converts it once with each program to text as shown, and prints a
table, one row a line, tab-separated: value, code, LibreOffice's text,
Gnumeric's text, and the text both show ("-" when they differ or one of them
refuses the code; for a negative value under a date or time code, which the
saving program shows as no date at all; and for a value below 1 under a date
code: to the saving program day 0 is January 0, 1900, to both peers a day of
December 1899). The table is committed as number-formats.tsv beside this
script; the format tests compare the agreed rows.

    tests/data/number_formats.py > tests/data/number-formats.tsv
"""
import csv
import os
import subprocess
import sys
import tempfile

import openpyxl

VALUES = [1234.5, -5, 0.00012, 0, 1234567]

CODES = [
    "0", "0.00", "#,##0", "#,##0.00", "0%", "0.0%", "00000", "#", "#.##", "?.??",
    "0.00E+00", "0.0E-0", "##0.0E+0", "0E0", "0E+0", "0.0E00",
    "0;-0", "0;(0)", "0;[Red]-0", "0.0;-0.0;\"zero\"", "0;0;0;@", ";;;",
    "[<0]0;0", "[<0]-0;0", "[<0]\"neg \"0;0", "[>1000]#,##0;0", "[>=100]0;0.00",
    "0 \"kg\"", "\"$\"#,##0.00", "#,##0,", "#,##0,,", "0.0,", ",#", "#,",
    "# ?/?", "# ??/??", "?/?", "0 ?/8", "# ?/100",
    "General", "0.000", "0.0##", "#0.0#", "000.000", "0\\-0", "0_)", "(0)",
    "[s].000", "[h]:mm:ss", "[mm]:ss", "mm:ss.0", "h:mm:ss AM/PM", "h:mm am/pm", "hh:mm a/p", "h:mm A/P",
    "yyyy-mm-dd", "d mmm yyyy", "dddd", "mmmm", "yy", "d/m/yy h:mm",
]


def is_time_code(code):
    lower = code.lower()
    return any(c in lower for c in "ydhs") or "mm" in lower


def is_date_code(code):
    lower = code.lower()
    return "y" in lower or "d" in lower or "mmm" in lower


def convert(book, work):
    lo = os.path.join(work, "lo")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                    book, "--outdir", lo], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300)
    gnumeric = os.path.join(work, "gnumeric.txt")
    subprocess.run(["ssconvert", "--export-type=Gnumeric_stf:stf_assistant", "-O", "format=preserve", book,
                    gnumeric], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    with open(os.path.join(lo, "book.csv"), encoding="utf-8") as f:
        lo_rows = list(csv.reader(f))
    with open(gnumeric, encoding="utf-8") as f:
        gn_rows = list(csv.reader(f))
    return lo_rows, gn_rows


def main():
    with tempfile.TemporaryDirectory() as work:
        book = os.path.join(work, "book.xlsx")
        wb = openpyxl.Workbook()
        ws = wb.active
        for i, code in enumerate(CODES):
            for j, value in enumerate(VALUES):
                cell = ws.cell(row=i + 1, column=j + 1, value=value)
                cell.number_format = code
        wb.save(book)
        lo_rows, gn_rows = convert(book, work)

    def at(rows, i, j):
        return rows[i][j] if i < len(rows) and j < len(rows[i]) else ""

    out = sys.stdout
    for i, code in enumerate(CODES):
        for j, value in enumerate(VALUES):
            lo = at(lo_rows, i, j)
            # Gnumeric writes U+2212 for the minus sign, and nothing for a code it refuses.
            gn = at(gn_rows, i, j).replace("\u2212", "-")
            agreed = lo if lo == gn and gn != "" else "-"
            if (value < 0 and is_time_code(code)) or (value < 1 and is_date_code(code)):
                agreed = "-"
            out.write("\t".join([repr(value), code, lo, gn, agreed]) + "\n")


if __name__ == "__main__":
    main()
